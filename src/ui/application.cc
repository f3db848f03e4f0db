/*
 * Runs the one application object: a first-in, first-out queue of messages (posted work, input,
 * timer ticks, socket readiness and the quit request), which Run and the other loops drain one
 * message at a time through HandleMessage or ProcessMessages. Errors that escape a message go to
 * the error display. The Input methods post their work through PostFor, so a freed target is never
 * touched. Timers and socket watches are registered in lists that PostDueTicks and SocketReady
 * turn into queued messages. The destructor frees the forms before the other owned components.
 */
#include "ui/application.h"

#include <algorithm>

#include "ui/exceptions.h"

namespace ui {

TApplication* Application = nullptr;

TApplication::TApplication(Backend& backend, Clock& clock)
    : TComponent(nullptr), backend_(backend), clock_(clock) {
  // The destructor sets it back to null.
  Application = this;
}

TApplication::~TApplication() {
  // Forms go first, last created first, while the application still answers their destructors.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete &(*it)->AsControl();
  forms_.clear();
  main_form_ = nullptr;
  while (!Components().empty()) delete Components().back();
  Application = nullptr;
}

void TApplication::AddForm(FormSite* form) {
  forms_.push_back(form);
  // The first form added stays the main form; later forms never replace it.
  if (!main_form_) main_form_ = form;
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> forms;
  for (FormSite* form : forms_) forms.push_back(&form->AsForm());
  return forms;
}

void TApplication::Run() {
  // Once a loop has taken the quit request, the main form is not shown and the loop below does not
  // run.
  if (main_form_ && !terminated_) main_form_->ShowForm();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  Message quit;
  quit.quit = true;
  // The request waits its turn, so messages posted before it still run, and Terminated stays false
  // until a loop dispatches it.
  queue_.push_back(std::move(quit));
}

void TApplication::Post(std::function<void()> work) { queue_.push_back(Message{std::move(work)}); }

void TApplication::PostFor(const TComponent* target, std::function<void()> work) {
  // The lifetime is taken now. If the target is freed before dispatch, the work is dropped without
  // touching the target.
  Post([lifetime = target->Lifetime(), work = std::move(work)] {
    if (!lifetime.expired()) work();
  });
}

void TApplication::Dispatch(Message& message) {
  if (message.quit) {
    terminated_ = true;
    return;
  }
  try {
    message.run();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

bool TApplication::DispatchOne() {
  if (queue_.empty()) return false;
  // The message is taken off the queue before it runs, so work that posts messages or runs a
  // nested loop finds the queue without it.
  Message message = std::move(queue_.front());
  queue_.pop_front();
  Dispatch(message);
  return true;
}

// Each pass dispatches at most one message. Due ticks and the queue come first, then the backend's
// poll, and only then a wait limited by the earliest timer.
void TApplication::HandleMessage() {
  PostDueTicks();
  if (DispatchOne()) return;
  backend_.Poll();
  PostDueTicks();
  if (DispatchOne()) return;
  backend_.Wait(NextTimerDue());
  PostDueTicks();
  DispatchOne();
}

void TApplication::ProcessMessages() {
  for (;;) {
    backend_.Poll();
    PostDueTicks();
    // Returns once a pass of poll and due ticks leaves the queue empty.
    if (!DispatchOne()) return;
  }
}

void TApplication::ShowException(const std::string& text) {
  std::string shown = text;
  // The byte compares as unsigned so Windows-1252 letters above 0x7F count as after '.'. For
  // example, "error 21" ends in '1' (0x31 > 0x2E) and gains a stop, while "'installdir'" ends in a
  // quote (0x27) and does not. Empty text stays empty.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.'))
    shown += '.';
  MessageBox(shown, Title, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(const std::exception& error) { ShowException(error.what()); }

// ---- input path

void TApplication::InputClick(TControl* control, bool second_of_double) {
  // The clicks of a double (or triple) click all belong to the control under the first one.
  if (second_of_double) {
    // The second click is dropped when it lands on another control or the first click's control
    // has been freed.
    if (control != last_click_ || last_click_lifetime_.expired()) return;
  } else {
    last_click_ = control;
    last_click_lifetime_ = control->Lifetime();
  }
  PostFor(control, [control] {
    if (!control->IsReachable()) return;
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->CanFocus()) w->SetFocus();
    control->Click();
  });
}

void TApplication::InputFocus(TWinControl* control, bool second_of_double) {
  // A second press on another control posts no focus change; the backend is told to redraw the
  // focus the framework still holds.
  if (second_of_double && (control != last_click_ || last_click_lifetime_.expired())) {
    // The backend moved its focus with the press: it shows the framework's focus again, and draws the
    // control without the focus the press gave it.
    if (FormSite* form = control->OwnerFormSite()) {
      backend_.FocusChanged(form->AsForm(), form->ActiveControl());
      backend_.ControlChanged(*control);
    }
    return;
  }
  PostFor(control, [control] {
    if (control->CanFocus()) control->SetFocus();
  });
}

void TApplication::InputText(TWinControl* edit, const std::string& text, size_t caret, bool lost_characters) {
  PostFor(edit, [edit, text, caret, lost_characters] {
    if (!edit->IsReachable()) return;
    if (!edit->Focused()) edit->SetFocus();
    edit->UserEdit(text, caret, lost_characters);
  });
}

void TApplication::InputClose(FormSite* form) {
  PostFor(&form->AsControl(), [form] { form->CloseRequested(); });
}

void TApplication::InputKey(FormSite* form, Key key) {
  PostFor(&form->AsControl(), [form, key] { form->KeyPressed(key); });
}

// ---- timers

void TApplication::AddTimer(TickSource* timer) { timers_.push_back(timer); }

void TApplication::RemoveTimer(TickSource* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

std::optional<Millis> TApplication::NextTimerDue() const {
  std::optional<Millis> next;
  for (const TickSource* t : timers_)
    if (std::optional<Millis> due = t->NextTickDue(); due && (!next || *due < *next)) next = due;
  return next;
}

void TApplication::PostDueTicks() {
  Millis now = clock_.Now();
  for (TickSource* t : timers_) {
    std::optional<Millis> due = t->NextTickDue();
    if (!due || *due > now) continue;
    // Marking the tick as posted keeps the timer from posting another before this one is
    // delivered, so a timer ten intervals late ticks once.
    t->MarkTickPosted(now);
    Post([this, t] {
      // The timer may have been freed since; only a registered one ticks.
      if (std::find(timers_.begin(), timers_.end(), t) != timers_.end()) t->DeliverTick();
    });
  }
}

// ---- sockets

int TApplication::WatchSocket(std::uintptr_t socket, short events, SocketCallback ready) {
  // Ids only increase, so a stale id cancels nothing.
  int id = next_watch_id_++;
  watches_.push_back(SocketWatch{id, socket, events, std::move(ready)});
  backend_.SocketWatchesChanged();
  return id;
}

void TApplication::CancelSocketWatch(int id) {
  auto it = std::find_if(watches_.begin(), watches_.end(), [id](const SocketWatch& w) { return w.id == id; });
  if (it == watches_.end()) return;
  watches_.erase(it);
  backend_.SocketWatchesChanged();
}

void TApplication::SocketReady(int id, short revents) {
  auto it = std::find_if(watches_.begin(), watches_.end(), [id](const SocketWatch& w) { return w.id == id; });
  if (it == watches_.end()) return;
  // The watch is removed before its callback is posted, so it fires once; a cancel after this
  // finds nothing, yet the posted callback still runs.
  SocketCallback ready = std::move(it->ready);
  watches_.erase(it);
  backend_.SocketWatchesChanged();
  Post([ready, revents] { ready(revents); });
}

// ---- modal forms

void TApplication::PushModal(TForm* form) {
  modal_forms_.push_back(form);
  backend_.ModalChanged();
}

void TApplication::PopModal(TForm* form) {
  auto it = std::find(modal_forms_.begin(), modal_forms_.end(), form);
  // A form not on the stack changes nothing and the backend is not told.
  if (it == modal_forms_.end()) return;
  modal_forms_.erase(it);
  backend_.ModalChanged();
}

}  // namespace ui
