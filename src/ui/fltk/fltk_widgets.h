// Inside the FLTK backend: the table of widget classes (which FLTK widget stands for which control
// class), and the drawing helpers the widgets share (colours, the installed fonts standing in for the
// layouts' fonts, text laid out as the system draws it). The backend places, shows, enables, focuses
// and deletes widgets; a widget class only makes its widget and copies its control's own state onto it.
// A widget never runs a handler: it reports input through ui::Application's input path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/application.h"
#include "ui/component.h"
#include "ui/control_class_table.h"
#include "ui/fltk/fltk.h"
#include "ui/graphics.h"

namespace ui {

// How the backend makes and drives the widget of one control class. The hooks are plain functions, as
// on the Windows backend (a class's hooks capture nothing).
struct FltkControlClass {
  // Makes the control's widget, not yet in any group.
  Fl_Widget* (*create)(TControl& control) = nullptr;
  // Copies the control's own state (text, colours, font, checked...) onto its widget. Runs after every
  // change of the control; position, size, visibility and activation are already set. Empty: nothing.
  void (*sync)(TControl& control, Fl_Widget& widget) = nullptr;
  // Keys the focused widget handles itself (see ui/control_keys.h); every other key the framework gives
  // a meaning to goes to the form. Empty: the widget handles none.
  bool (*owns_key)(Key key) = nullptr;
  // The widget is an Fl_Group that holds the widgets of the control's child controls.
  bool container = false;
};
using FltkControlClassTable = ControlClassTable<FltkControlClass>;  // as fltk_backend.h names it

// The class whose widget is `Widget(control)` and, on a change of the control, redraws.
template <class Widget, class Control>
FltkControlClass SimpleControlClass(bool container = false) {
  FltkControlClass c;
  c.create = [](TControl& control) -> Fl_Widget* { return new Widget(static_cast<Control&>(control)); };
  c.sync = [](TControl&, Fl_Widget& widget) { widget.redraw(); };
  c.container = container;
  return c;
}
// The same, running the widget's Update() on a change of the control; `owns_key` as in FltkControlClass.
template <class Widget, class Control>
FltkControlClass UpdatingControlClass(bool (*owns_key)(Key) = nullptr) {
  FltkControlClass c = SimpleControlClass<Widget, Control>();
  c.sync = [](TControl&, Fl_Widget& widget) { static_cast<Widget&>(widget).Update(); };
  c.owns_key = owns_key;
  return c;
}

// The framework's standard controls (widgets.cc). The backend registers them in its table when it
// starts; a file that adds widgets for more classes declares its own registration here and the backend
// calls it too.
void RegisterStandardControlClasses(FltkControlClassTable& classes);
// Panels: groups painted with their colour, bevel and caption (panel.cc).
FltkControlClass PanelControlClass();
// Pictures: the control's PNG bytes, or a stock icon (image.cc).
FltkControlClass ImageControlClass();
// The read-only memo, scrolled by its keys (memo.cc).
FltkControlClass MemoControlClass();
// The directory list and the drive box (file_controls_widgets.cc).
void RegisterFileControlClasses(FltkControlClassTable& classes);

// ---- input helpers (input.cc)

// A press of the left button reached a form's window: whether it is the second click of a double
// click is decided now, by the press's own stamp and place against the previous press (FLTK's limits).
void NoticePress();
// The event being handled is a press (or its release) that NoticePress took for the second click of a
// double click; the clicks and focus changes it makes say so.
bool SecondOfDouble();
// Posts a click of `control` to the application's input path.
void PostClick(TControl& control);
// The user gave the widget the focus (by clicking it): tell the framework, unless it is where the
// framework already has it (the backend's own take_focus() lands here too).
void PostFocus(TWinControl& control);
// A click gives `widget` the keyboard focus, as it does the system's controls that take the focus.
void TakeFocusOnClick(Fl_Widget& widget);
// FL_FOCUS and FL_UNFOCUS of a widget that draws its own focus: the framework hears of a focus the user
// gave, and the widget redraws. 1 for those two events, 0 for any other (left to the caller).
int HandleFocusChange(Fl_Widget& widget, TWinControl& control, int event);
// Mouse handling of a control that cannot take the focus: a press and release inside is a click. The
// press is only taken when the control has a click handler, so that otherwise it reaches what is below.
int HandlePlainClick(Fl_Widget& widget, TControl& control, int event);

// ---- drawing helpers (fonts.cc)

Fl_Color ToFlColor(TColor color);

// The system's colours of 3D faces and edges.
inline const Fl_Color kFace = fl_rgb_color(192, 192, 192);
inline const Fl_Color kShadow = fl_rgb_color(128, 128, 128);
inline const Fl_Color kLight = fl_rgb_color(223, 223, 223);

// A rectangle with a `top_left` and a `bottom_right` edge, one pixel wide.
void DrawEdge(int x, int y, int w, int h, Fl_Color top_left, Fl_Color bottom_right);
// The sunken frame of a list, an edit field or a check box, two pixels wide.
void DrawSunkenFrame(int x, int y, int w, int h);

struct FlFont {
  Fl_Font face;
  int size;  // pixels
};
// The installed font standing in for `font` (a sans serif for "MS Sans Serif", a metric-compatible
// serif for "Times New Roman"), with its weight, slant and pixel height.
FlFont MapFont(const TFont& font);
// Makes `font` current for fl_draw and fl_width.
void UseFont(const TFont& font);

// `text` (Windows-1252) as the display's UTF-8.
std::string DisplayText(const std::string& text);

enum class TextAlign { Left, Center, Right };
struct TextBox {
  int x, y, w, h;
  TextAlign align = TextAlign::Left;
  bool center_vertically = false;
  bool wrap = false;
};
// Draws `text` (Windows-1252) in `font` and `color` inside `box`: no symbol or shortcut characters,
// an underline drawn under each line when the font has one. Returns the height the lines took.
int DrawText(const std::string& text, const TFont& font, Fl_Color color, const TextBox& box);
// Draws text the way the system shows a disabled control's text: grey, with a white shadow.
void DrawDisabledText(const std::string& text, const TFont& font, const TextBox& box);
// The width of one line of `text` (UTF-8) in the current font.
int LineWidth(std::string_view text);

// A dotted rectangle, as around the caption of a focused button or check box.
void DrawFocusRect(int x, int y, int w, int h, Fl_Color color = FL_BLACK);

// ---- the window system (display.cc)

// True when a display server answers (FLTK ends the program when it opens none).
bool CanOpenDisplay();
// Connects to the display server unless connected.
void OpenDisplay();
// Offers only these title-bar functions on a shown window (moving it always).
void SetWindowFunctions(Fl_Window& window, bool close, bool minimize, bool resize);
// Sends everything drawn to the display server and waits until it has taken it.
void SyncDisplay();

}  // namespace ui
