#include "ui/double_click.h"

#include <cstdlib>

namespace ui {

bool IsSecondClick(const Press& first, const Press& second, const DoubleClickLimits& limits) {
  // Unsigned: a stamp that wrapped past zero still gives the time between; a second press stamped
  // before the first gives a huge one.
  const std::uint32_t elapsed = second.time - first.time;
  return elapsed <= limits.time && 2 * std::abs(second.x - first.x) <= limits.width &&
         2 * std::abs(second.y - first.y) <= limits.height;
}

}  // namespace ui
