// control-centre: where a control of one of the installer's layouts is, in its form's client area, at
// 96 dots per inch (the layouts' coordinates), for the scripts that click through the installer.
//   control-centre LAYOUT CONTROL          "X Y": where a person clicks it (ClickPoint)
//   control-centre --rect LAYOUT CONTROL   "LEFT TOP WIDTH HEIGHT"
// LAYOUT names a layout compiled into the installer without its extension (Unit1); CONTROL is a
// component's name in it (BitBtn3). Exit code 1, with a message, when either is unknown.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "setup/setup.h"
#include "support/layout_point.h"
#include "ui/layout.h"
#include "ui/resources.h"

int main(int argc, char** argv) {
  bool rect = argc > 1 && std::string(argv[1]) == "--rect";
  int first = rect ? 2 : 1;
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: control-centre [--rect] LAYOUT CONTROL   (e.g. Unit1 BitBtn3)\n");
    return 2;
  }
  const std::string layout = std::string(argv[first]) + ".layout";
  const std::string control = argv[first + 1];
  try {
    setup::RegisterEmbeddedResources();
    if (!ui::HasResource(layout)) {
      std::fprintf(stderr, "control-centre: the installer has no layout %s\n", layout.c_str());
      return 1;
    }
    const ui::LayoutNode root = ui::ParseLayout(ui::FindResource(layout), layout);
    const std::optional<testing_support::ControlRect> found = testing_support::FindControl(root, control);
    if (!found) {
      std::fprintf(stderr, "control-centre: %s has no control %s\n", layout.c_str(), control.c_str());
      return 1;
    }
    if (rect) {
      std::printf("%d %d %d %d\n", found->left, found->top, found->width, found->height);
    } else {
      const testing_support::Point p = testing_support::ClickPoint(*found);
      std::printf("%d %d\n", p.x, p.y);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "control-centre: %s\n", e.what());
    return 1;
  }
  return 0;
}
