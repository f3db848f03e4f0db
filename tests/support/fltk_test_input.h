// Input for the FLTK backend's tests, given as FLTK events to a window as the X server would deliver
// it, and the window a form got. Header-only: only the test executable includes it.
#pragma once

#include <cstring>
#include <string>

#include "ui/fltk/fltk.h"

namespace ui::fltk_test {

// The shown window titled `title`, or null.
inline Fl_Window* WindowTitled(const std::string& title) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->label() && title == w->label()) return w;
  return nullptr;
}

// A key press: FLTK's key code, the text it types (UTF-8) and the modifier state.
inline void Key(Fl_Window* window, int key, const char* text = "", int state = 0) {
  Fl::e_keysym = key;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::strlen(text));
  Fl::e_state = state;
  Fl::handle(FL_KEYBOARD, window);
  Fl::e_state = 0;
}

// A press and release of the left button at (x, y) of the window. `clicks` > 0 stamps the press a
// moment after the previous one, which makes it the second click of a double click where that press
// was at the same place; otherwise it is stamped long after.
inline void Click(Fl_Window* window, int x, int y, int clicks = 0) {
  fl_event_time += clicks > 0 ? 1 : 10000;
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = window->x() + x;
  Fl::e_y_root = window->y() + y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::e_clicks = clicks;
  Fl::e_is_click = 1;
  Fl::handle(FL_PUSH, window);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, window);
}

}  // namespace ui::fltk_test
