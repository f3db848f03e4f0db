// The keys a focused edit or memo keeps, for every key the framework gives a meaning to.
#include "ui/control_keys.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ControlKeys, AnEditKeepsCaretKeysAndSpaceAMemoItsScrollingKeys) {
  struct Case {
    Key key;
    const char* name;
    bool edit, memo;
  } cases[] = {
      {Key::Tab, "Tab", false, false},
      {Key::ShiftTab, "ShiftTab", false, false},
      {Key::Enter, "Enter", false, false},
      {Key::Escape, "Escape", false, false},
      {Key::Space, "Space", true, false},
      {Key::Up, "Up", false, true},
      {Key::Down, "Down", false, true},
      {Key::Left, "Left", true, false},
      {Key::Right, "Right", true, false},
      {Key::Home, "Home", true, true},
      {Key::End, "End", true, true},
      {Key::PageUp, "PageUp", false, true},
      {Key::PageDown, "PageDown", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditKeepsKey(c.key), c.edit);
    EXPECT_EQ(MemoKeepsKey(c.key), c.memo);
  }
}

}  // namespace
}  // namespace ui
