#include "ui/control_keys.h"

namespace ui {

bool EditKeepsKey(Key key) {
  // Up and Down stay the form's: a one-line edit has no lines to move between.
  return key == Key::Left || key == Key::Right || key == Key::Home || key == Key::End || key == Key::Space;
}

bool MemoKeepsKey(Key key) {
  return key == Key::Up || key == Key::Down || key == Key::PageUp || key == Key::PageDown ||
         key == Key::Home || key == Key::End;
}

}  // namespace ui
