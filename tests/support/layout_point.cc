#include "support/layout_point.h"

namespace testing_support {
namespace {

int IntProperty(const ui::LayoutNode& node, const char* name) {
  for (const ui::LayoutProperty& p : node.properties) {
    if (p.name == name) return p.value.AsInt();
  }
  return 0;  // a component without the property sits at 0 or has no extent, as when it is loaded
}

ControlRect RectOf(const ui::LayoutNode& node, int origin_left, int origin_top) {
  ControlRect rect;
  rect.class_name = node.class_name;
  rect.left = origin_left + IntProperty(node, "Left");
  rect.top = origin_top + IntProperty(node, "Top");
  rect.width = IntProperty(node, "Width");
  rect.height = IntProperty(node, "Height");
  return rect;
}

std::optional<ControlRect> Search(const ui::LayoutNode& parent, int origin_left, int origin_top,
                                  const std::string& name) {
  for (const ui::LayoutNode& child : parent.children) {
    ControlRect rect = RectOf(child, origin_left, origin_top);
    if (child.name == name) return rect;
    if (std::optional<ControlRect> inner = Search(child, rect.left, rect.top, name)) return inner;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ControlRect> FindControl(const ui::LayoutNode& root, const std::string& name) {
  if (root.name == name) {
    // The form's own Left and Top place it on the screen; its client area starts at 0,0.
    ControlRect rect;
    rect.class_name = root.class_name;
    rect.width = IntProperty(root, "ClientWidth");
    rect.height = IntProperty(root, "ClientHeight");
    return rect;
  }
  return Search(root, 0, 0, name);
}

Point ClickPoint(const ControlRect& control) {
  if (control.class_name == "TCheckBox" || control.class_name == "TRadioButton") {
    return {control.left + 8, control.top + control.height / 2};
  }
  return {control.left + control.width / 2, control.top + control.height / 2};
}

}  // namespace testing_support
