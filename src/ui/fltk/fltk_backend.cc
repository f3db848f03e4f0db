// The backend itself: the loop (Poll, Wait), the sockets watched through FLTK's loop, and what the
// framework tells the backend (forms shown and hidden, controls changed, modality).
#include "ui/fltk/fltk_backend.h"

#include <algorithm>
#include <map>

#include "ui/application.h"
#include "ui/fltk/backend_state.h"
#include "ui/forms.h"
#include "ui/socket_poll.h"
#include "win/winsock.h"

namespace ui {

FltkBackendState* FltkBackendState::instance = nullptr;

// ---- sockets

void FltkBackendState::SyncSockets() {
  sockets_dirty = false;
  std::map<int, int> wanted;
  if (Application)
    for (const auto& watch : Application->SocketWatches()) {
      int events = 0;
      if (watch.events & win::POLLRDNORM) events |= FL_READ;
      if (watch.events & win::POLLWRNORM) events |= FL_WRITE;
      if (events == 0) events = FL_READ;  // errors and hang-ups make a socket readable
      wanted[static_cast<int>(watch.socket)] |= events;
    }
  for (const auto& [fd, events] : watched_fds) {
    auto it = wanted.find(fd);
    if (it == wanted.end() || it->second != events) Fl::remove_fd(fd);
  }
  for (const auto& [fd, events] : wanted) {
    auto it = watched_fds.find(fd);
    if (it == watched_fds.end() || it->second != events) Fl::add_fd(fd, events, DescriptorReady, this);
  }
  watched_fds = std::move(wanted);
}

void FltkBackendState::DescriptorReady(int fd, void* data) {
  auto* state = static_cast<FltkBackendState*>(data);
  if (!Application) return;
  // Ask the socket layer what is ready, as the headless backend does, so both report the same bits.
  // Each watch is one-shot: SocketReady drops it; FLTK stops watching at the next sync, outside its loop.
  PollSocketWatches(*Application, 0, static_cast<std::uintptr_t>(fd));
  state->sockets_dirty = true;
}

// ---- the backend

FltkBackend::FltkBackend(Clock& clock) : state_(std::make_unique<FltkBackendState>(clock)) {
  FltkBackendState::instance = state_.get();
  state_->previous_dispatch = Fl::event_dispatch();
  Fl::event_dispatch(FltkBackendState::Dispatch);
  Fl::visible_focus(1);
  RegisterStandardControlClasses(state_->control_classes);
  RegisterFileControlClasses(state_->control_classes);
}

FltkControlClassTable& FltkBackend::ControlClasses() { return state_->control_classes; }

FltkBackend::~FltkBackend() {
  for (const auto& [fd, events] : state_->watched_fds) Fl::remove_fd(fd);
  // Take every widget out of its group first, so that deleting a group never deletes another's widget.
  for (FltkPeer* p : state_->peers)
    if (p->group)
      while (p->group->children() > 0) p->group->remove(p->group->child(0));
  for (FltkPeer* p : state_->peers) {
    if (p->widget) {
      if (p->is_form) p->widget->hide();
      if (Fl_Group* parent = p->widget->parent()) parent->remove(p->widget);
      delete p->widget;
    }
    p->control->BackendPeer = nullptr;
    delete p;
  }
  Fl::event_dispatch(state_->previous_dispatch);
  FltkBackendState::instance = nullptr;
}

bool FltkBackend::DisplayAvailable() { return CanOpenDisplay(); }

bool FltkBackend::SetApplicationIcon(std::string_view png_bytes) {
  if (png_bytes.empty()) return false;
  Fl_PNG_Image icon("icon", reinterpret_cast<const unsigned char*>(png_bytes.data()),
                    static_cast<int>(png_bytes.size()));
  if (icon.fail() != 0 || icon.w() <= 0 || icon.h() <= 0) return false;
  Fl_Window::default_icon(&icon);  // copies the picture
  return true;
}

void FltkBackend::Poll() {
  state_->SyncAll();
  // One check may handle queued window-system events and skip the descriptors: go on while it finds work.
  for (int round = 0; round < 10; ++round) {
    if (state_->sockets_dirty) state_->SyncSockets();
    if (Fl::wait(0.0) <= 0) break;
  }
  if (state_->sockets_dirty) state_->SyncSockets();
}

void FltkBackend::Wait(std::optional<Millis> deadline) {
  state_->SyncAll();
  double seconds = 1e20;  // FLTK's "forever"
  if (Application && Application->PendingMessages() > 0)
    seconds = 0;
  else if (deadline)
    seconds = static_cast<double>(std::max<Millis>(0, *deadline - state_->clock.Now())) / 1000.0;
  // Input and descriptor callbacks post messages and end the wait; ticks are the framework's, by deadline.
  Fl::wait(seconds);
  if (state_->sockets_dirty) state_->SyncSockets();
}

void FltkBackend::FormShown(TForm& form) {
  OpenDisplay();
  FltkPeer* p = state_->EnsureFormPeer(form);
  auto* window = static_cast<FormWindow*>(p->widget);
  state_->dirty = true;
  state_->SyncAll();
  if (!form.Placed) {
    int w = window->w(), h = window->h();
    if (form.Position == poScreenCenter) {
      int sx, sy, sw, sh;
      Fl::screen_xywh(sx, sy, sw, sh, 0);
      window->position(sx + (sw - w) / 2, sy + (sh - h) / 2);
    } else {
      window->position(form.Left(), form.Top());
    }
    form.Placed = true;
  }
  if (form.BorderStyle == bsNone) window->border(0);
  // FLTK takes a window's modality when it maps it.
  const auto& modal = Application->ModalForms();
  if (Application->TopModalForm() == &form)
    window->set_modal();
  else if (std::find(modal.begin(), modal.end(), &form) == modal.end())
    window->clear_modal_states();
  window->NameAfterApplication(DisplayText(Application->Title));
  window->show();
  SetWindowFunctions(*window, form.BorderIcons.SystemMenu, form.BorderIcons.Minimize,
                     form.BorderStyle == bsSizeable);
  p->focus_pending = true;
}

void FltkBackend::FormHidden(TForm& form) {
  FltkPeer* p = PeerOf(form);
  if (p && p->widget) p->widget->hide();
  // The keyboard leaves with the window; the one it goes back to focuses the control it had.
  state_->RefocusAll();
}

void FltkBackend::ControlChanged(TControl& control) {
  state_->dirty = true;
  // A control taken off its parent leaves the parent's group now: the group may go before the next sync.
  FltkPeer* p = PeerOf(control);
  if (p && p->widget && !p->is_form && !control.Parent())
    if (Fl_Group* group = p->widget->parent()) group->remove(p->widget);
}

void FltkBackend::ControlDestroyed(TControl& control) {
  FltkPeer* p = PeerOf(control);
  if (!p) return;
  control.BackendPeer = nullptr;
  state_->DeletePeer(p);
}

void FltkBackend::FocusChanged(TForm& form, TWinControl*) {
  if (FltkPeer* p = PeerOf(form)) p->focus_pending = true;
}

void FltkBackend::RepaintNow(TForm& form) {
  state_->SyncAll();
  FltkPeer* p = PeerOf(form);
  if (!p || !p->widget) return;
  auto* window = static_cast<FormWindow*>(p->widget);
  if (!window->shown()) return;
  // A window just shown is drawn once the server has mapped it. Wait for that a little, not for ever:
  // an iconified window never is. Input taken meanwhile only becomes messages.
  for (int i = 0; i < 50 && !window->drawn(); ++i) Fl::wait(0.02);
  window->redraw();
  Fl::flush();
  SyncDisplay();
}

void FltkBackend::ModalChanged() {
  if (!Application) return;
  state_->RefocusAll();
  TForm* top = Application->TopModalForm();
  const auto& modal = Application->ModalForms();
  for (FltkPeer* f : state_->forms) {
    auto* window = static_cast<FormWindow*>(f->widget);
    TForm* form = static_cast<TForm*>(f->control);
    if (form == top) {
      window->set_modal();
      if (window->shown()) window->show();  // raises it
    } else if (std::find(modal.begin(), modal.end(), form) == modal.end()) {
      window->clear_modal_states();
    }
  }
}

void FltkBackend::SocketWatchesChanged() { state_->sockets_dirty = true; }

int FltkBackend::TextWidth(const TFont& font, const std::string& text) {
  OpenDisplay();
  UseFont(font);
  return LineWidth(DisplayText(text));
}

int FltkBackend::WorkAreaWidth() {
  OpenDisplay();
  // The first screen's, where forms are centred: a message box wider than it would hide its text.
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, 0);
  return w;
}

}  // namespace ui
