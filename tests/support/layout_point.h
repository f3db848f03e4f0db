// Where a layout puts a control in its form's client area, for scripts that click through the
// installer's windows (build/control-centre). Works on the parsed layout alone: no form is made.
#pragma once

#include <optional>
#include <string>

#include "ui/layout.h"

namespace testing_support {

struct ControlRect {
  std::string class_name;
  int left = 0;  // in the form's client area: the offsets of the panels holding it added
  int top = 0;
  int width = 0;
  int height = 0;
};

// The control named `name` (the form itself when it is the root's name); none when the layout has no
// such component. Raises ui::Exception when a position property is not an integer.
std::optional<ControlRect> FindControl(const ui::LayoutNode& root, const std::string& name);

struct Point {
  int x = 0;
  int y = 0;
};

// Where a person clicks the control: its centre, rounded down; a check box's or radio button's mark,
// which sits at its left edge, 8 pixels in and half-way down.
Point ClickPoint(const ControlRect& control);

}  // namespace testing_support
