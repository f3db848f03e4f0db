// The forms' windows: made at the form's client size, focus passed on to the framework's active control,
// the close box and Alt+F4 asked of the application; and the keys a form's window takes, which mean what
// the framework says rather than FLTK's own shortcuts and navigation.
#include <algorithm>
#include <optional>

#include "ui/application.h"
#include "ui/fltk/backend_state.h"

namespace ui {

FormWindow::FormWindow(TForm& form)
    : Fl_Double_Window(std::max(1, form.ClientWidth()), std::max(1, form.ClientHeight())), form_(form) {
  end();
  resizable(nullptr);  // the layout is in pixels: children never scale with the window
  box(FL_FLAT_BOX);
  callback(CloseBox, &form_);
}

void FormWindow::NameAfterApplication(const std::string& title) {
  if (title.empty() || title == application_title_) return;
  application_title_ = title;
  xclass(application_title_.c_str());
  iconlabel(application_title_.c_str());  // FLTK keeps the pointer: the string lives with the window
}

int FormWindow::handle(int event) {
  if (event == FL_FOCUS) {
    // The window got the keyboard: it goes to the control the framework has focused, not to the first
    // child FLTK would pick.
    TWinControl* active = form_.ActiveControl();
    FltkPeer* peer = active ? PeerOf(*active) : nullptr;
    if (peer && Usable(peer->widget) && peer->widget != this) peer->widget->take_focus();
    return 1;
  }
  // Every press reaches the window before the widget under it: each is timed against the one before.
  if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) NoticePress();
  return Fl_Double_Window::handle(event);
}

void FormWindow::show() {
  if (!shown()) drawn_ = false;
  Fl_Double_Window::show();
}

void FormWindow::hide() {
  drawn_ = false;
  Fl_Double_Window::hide();
}

void FormWindow::draw() {
  Fl_Double_Window::draw();
  drawn_ = true;
}

void FormWindow::CloseBox(Fl_Widget*, void* data) {
  auto* form = static_cast<TForm*>(data);
  // Escape is a key of the form (its cancel button), never a way to close the window by itself.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  if (!form->BorderIcons.SystemMenu) return;  // no close box, no Alt+F4
  if (Application) Application->InputClose(form);
}

namespace {

// The framework's meaning of a key press, when it has one.
std::optional<Key> FrameworkKey(int key, int state) {
  if (state & (FL_CTRL | FL_ALT | FL_META)) return std::nullopt;
  switch (key) {
    case FL_Tab:
      return (state & FL_SHIFT) ? Key::ShiftTab : Key::Tab;
    case FL_Enter:
    case FL_KP_Enter:
      return Key::Enter;
    case FL_Escape:
      return Key::Escape;
    case ' ':
      return (state & FL_SHIFT) ? std::nullopt : std::optional<Key>(Key::Space);
    case FL_Up:
      return Key::Up;
    case FL_Down:
      return Key::Down;
    case FL_Left:
      return Key::Left;
    case FL_Right:
      return Key::Right;
    case FL_Home:
      return Key::Home;
    case FL_End:
      return Key::End;
    case FL_Page_Up:
      return Key::PageUp;
    case FL_Page_Down:
      return Key::PageDown;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool FltkBackendState::FocusedWidgetOwns(Key key) const {
  for (Fl_Widget* w = Fl::focus(); w; w = w->parent()) {
    auto it = by_widget.find(w);
    if (it == by_widget.end()) continue;
    const FltkControlClass* c = it->second->control_class;
    return c && c->owns_key && c->owns_key(key);
  }
  return false;
}

int FltkBackendState::Dispatch(int event, Fl_Window* window) {
  auto* form_window = dynamic_cast<FormWindow*>(window);
  // While a widget holds the grab (an open drop-down list), its keys are its own.
  if (instance && form_window && Application && !Fl::grab()) {
    // Keys mean what the framework says; FLTK's own shortcuts, group navigation and Escape-closes-window
    // never apply to a form.
    if (event == FL_SHORTCUT) return 0;
    if (event == FL_KEYBOARD) {
      int key = Fl::event_key();
      std::optional<Key> k = FrameworkKey(key, Fl::event_state());
      if (k && !instance->FocusedWidgetOwns(*k)) {
        Application->InputKey(&form_window->form(), *k);
        return 1;
      }
    }
  }
  return Fl::handle_(event, window);
}

}  // namespace ui
