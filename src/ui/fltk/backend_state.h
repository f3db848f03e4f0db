// Inside the FLTK backend: what it keeps for each control (its peer), the forms' windows, and the state
// the backend's files share (fltk_backend.cc the loop and the sockets, window_sync.cc the widgets kept in
// line with the controls, form_window.cc the forms' windows and their keys). UI thread only.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/clock.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/forms.h"

namespace ui {

// What the backend keeps for one control (in TControl::BackendPeer).
struct FltkPeer {
  TControl* control = nullptr;
  const FltkControlClass* control_class = nullptr;
  Fl_Widget* widget = nullptr;  // null: a control of a class without a widget
  Fl_Group* group = nullptr;    // where the widgets of the control's children go
  bool is_form = false;
  bool focus_pending = false;      // forms: the framework moved the focus and FLTK has not followed yet
  int range_w = -1, range_h = -1;  // forms: the size limits last given to the window manager
};

inline FltkPeer* PeerOf(const TControl& control) { return static_cast<FltkPeer*>(control.BackendPeer); }

inline bool Usable(const Fl_Widget* w) { return w && w->visible_r() && w->active_r(); }

// The window of one form: its size is the form's client area, it passes the keyboard on to the control
// the framework has focused, and its close box asks the application.
class FormWindow : public Fl_Double_Window {
 public:
  explicit FormWindow(TForm& form);
  TForm& form() { return form_; }

  // The application's title names its windows to the desktop, as one program: their class (what task
  // lists group windows by) and the label a window shows when iconified. Taken when the window maps.
  void NameAfterApplication(const std::string& title);

  int handle(int event) override;

  // FLTK draws a window only once the server has exposed it; until then drawing would be lost.
  bool drawn() const { return drawn_; }
  void show() override;
  void hide() override;
  void draw() override;

 private:
  static void CloseBox(Fl_Widget*, void* data);

  TForm& form_;
  bool drawn_ = false;
  std::string application_title_;
};

// What the backend keeps (FltkBackend::state_), shared by its files.
struct FltkBackendState {
  explicit FltkBackendState(Clock& c) : clock(c) {}

  FltkControlClassTable control_classes;

  Clock& clock;
  std::vector<FltkPeer*> forms;  // forms that have a window
  std::unordered_set<FltkPeer*> peers;
  std::unordered_map<const Fl_Widget*, FltkPeer*> by_widget;
  bool dirty = true;
  bool sockets_dirty = false;
  std::map<int, int> watched_fds;  // descriptor -> FLTK events
  Fl_Event_Dispatch previous_dispatch = nullptr;

  static FltkBackendState* instance;  // the event hook and the descriptor callback have no other way in

  FltkPeer* EnsurePeer(TControl& control);
  FltkPeer* EnsureFormPeer(TForm& form);
  void DeletePeer(FltkPeer* peer);
  void SyncAll();
  void SyncForm(FltkPeer& form_peer);
  void SyncChildren(TWinControl& parent, Fl_Group& group, int origin_x, int origin_y);
  void ApplyFocus(FltkPeer& form_peer);
  void SyncSockets();
  bool FocusedWidgetOwns(Key key) const;
  void RefocusAll() {
    for (FltkPeer* f : forms) f->focus_pending = true;
  }

  static int Dispatch(int event, Fl_Window* window);
  static void DescriptorReady(int fd, void* data);
};

}  // namespace ui
