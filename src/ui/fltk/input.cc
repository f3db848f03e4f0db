// The input helpers the widgets share: the double click decided by each press's own stamp and place,
// clicks and focus changes posted to the application's input path.
#include <cstdint>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/double_click.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/forms.h"

namespace ui {

namespace {

// FLTK's own limits on X, which has no setting of the system's for them: the second press within a
// second of the first, and no more than three pixels away from it.
constexpr DoubleClickLimits kDoubleClick{1000, 6, 6};

struct Presses {
  bool any = false;
  Press last;
  bool second = false;  // the latest press is the second click of a double click
} presses;

}  // namespace

void NoticePress() {
  // The X server's stamp: when the press happened, however long the loop was busy before taking it.
  const Press press{static_cast<std::uint32_t>(fl_event_time), Fl::event_x_root(), Fl::event_y_root()};
  presses.second = presses.any && IsSecondClick(presses.last, press, kDoubleClick);
  presses.any = true;
  presses.last = press;
}

bool SecondOfDouble() {
  bool mouse = Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE;
  return mouse && presses.second;
}

void PostClick(TControl& control) {
  if (Application) Application->InputClick(&control, SecondOfDouble());
}

void PostFocus(TWinControl& control) {
  TForm* form = control.OwnerForm();
  if (Application && form && form->ActiveControl() != &control)
    Application->InputFocus(&control, SecondOfDouble());
}

void TakeFocusOnClick(Fl_Widget& widget) {
  if (Fl::visible_focus() && widget.handle(FL_FOCUS)) Fl::focus(&widget);
}

int HandleFocusChange(Fl_Widget& widget, TWinControl& control, int event) {
  if (event != FL_FOCUS && event != FL_UNFOCUS) return 0;
  if (event == FL_FOCUS) PostFocus(control);
  widget.redraw();
  return 1;
}

int HandlePlainClick(Fl_Widget& widget, TControl& control, int event) {
  switch (event) {
    case FL_PUSH:
      return control.OnClick ? 1 : 0;
    case FL_DRAG:
      return 1;
    case FL_RELEASE:
      if (Fl::event_inside(&widget)) PostClick(control);
      return 1;
    default:
      return 0;
  }
}

}  // namespace ui
