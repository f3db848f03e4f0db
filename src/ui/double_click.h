// Whether a press of the mouse button is the second click of a double click, by the system's rule:
// the second press comes within the double-click time of the first and lands inside the double-click
// rectangle centred on it. Pure: the caller gives the presses' own stamps and the system's limits, so
// the decision holds however long the thread was busy before it took the presses.
#pragma once

#include <cstdint>

namespace ui {

struct Press {
  std::uint32_t time = 0;  // when it happened: a millisecond stamp that wraps around, as the system's does
  int x = 0, y = 0;        // where, in screen pixels
};

struct DoubleClickLimits {
  std::uint32_t time = 0;     // the most milliseconds between the presses
  int width = 0, height = 0;  // the rectangle, centred on the first press, the second must land in
};

// `second` follows `first` (the button's press before it) closely enough, in time and place.
bool IsSecondClick(const Press& first, const Press& second, const DoubleClickLimits& limits);

}  // namespace ui
