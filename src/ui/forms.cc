/*
 * Implements a form's life cycle against the application and its backend. Showing, hiding and
 * focus changes are reported to the backend. Keys and close requests pass AcceptsInput first, so
 * only the top modal form reacts when one is up. Focus moves along a tab sequence built
 * depth-first by TabOrder. ShowModal pushes the form on the application's modal stack and pumps
 * messages until a result sticks or the application terminates; a scope guard undoes the push on
 * every exit.
 */
#include "ui/forms.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/layout.h"
#include "ui/resources.h"

namespace ui {

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  // Forms start hidden, so the first ShowForm gets past its early return, runs OnShow and notifies
  // the backend.
  SetVisible(false);
  SetColor(clBtnFace);
}

TForm::~TForm() {
  // The form leaves the modal stack and is reported hidden even when it is destroyed while still
  // modal or shown.
  if (Application) {
    Application->PopModal(this);
    Application->GetBackend().FormHidden(*this);
  }
}

bool TForm::AcceptsInput() const {
  if (!Visible()) return false;
  TForm* top = Application->TopModalForm();
  // With no modal form, any visible form takes input; with one, only that form does.
  return top == nullptr || top == this;
}

void TForm::KeyPressed(Key key) {
  if (!AcceptsInput()) return;
  TWinControl* focused = ActiveControl();
  // A focused control that IsReachable rejects counts as no focus, so it gets neither Click nor
  // KeyDown.
  if (focused && !focused->IsReachable()) focused = nullptr;
  if (key == Key::Tab || key == Key::ShiftTab) return SelectNext(key == Key::Tab);
  // The focused control first (Enter on a button presses that one), then the form's own buttons.
  if (focused && focused->ClickedByKey(key)) return focused->Click();
  // The search follows tab order, so when two controls claim the same key the earlier one in
  // TabSequence wins.
  for (TWinControl* w : TabSequence())
    if (w->ClickedByFormKey(key)) return w->Click();
  // Only a key that no button claimed reaches the focused control.
  if (focused) focused->KeyDown(key);
}

void TForm::CloseRequested() {
  // Only the close box is blocked without a system menu; Close called directly does not check it.
  if (!AcceptsInput() || !BorderIcons.SystemMenu) return;
  Close();
}

void TForm::ShowForm() {
  if (Visible()) return;
  // An error in OnShow ends that handler only: it is shown, and the form shows all the same.
  if (OnShow) {
    try {
      OnShow(this);
    } catch (const std::exception& e) {
      Application->HandleException(e);
    }
  }
  SetVisible(true);
  Application->GetBackend().FormShown(*this);
  // Focus returns to the remembered control if it can still take it; otherwise it goes to the
  // first reachable control, or to none.
  if (!active_control_ || !active_control_->CanFocus()) {
    auto sequence = TabSequence();
    SetActiveControl(sequence.empty() ? nullptr : sequence.front());
  } else {
    // The backend is told here because ApplyProperty, and SetActiveControl on a hidden form, skip
    // that notification.
    Application->GetBackend().FocusChanged(*this, active_control_);
  }
}

void TForm::HideForm() {
  if (!Visible()) return;
  SetVisible(false);
  Application->GetBackend().FormHidden(*this);
}

void TForm::Close() {
  // A modal form only sets its result here; ShowModal's loop then calls CloseModal, which runs
  // OnClose.
  if (modal_) {
    modal_result_ = mrCancel;
    return;
  }
  TCloseAction action = caHide;
  // OnClose may set caNone to keep the form open; every other action, caFree included, hides the
  // form here.
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (Application->MainForm() == this)
    Application->Terminate();
  else
    HideForm();
}

void TForm::CloseModal() {
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  // A veto puts the result back to mrNone, so ShowModal's loop keeps running.
  if (action == caNone) modal_result_ = mrNone;
}

int TForm::ShowModal() {
  // Refused before any state changes, so a failed call leaves the form untouched.
  if (modal_ || Visible()) throw Exception("Cannot make a visible window modal");
  modal_ = true;
  modal_result_ = mrNone;
  Application->PushModal(this);
  // The guard clears the flag, hides the form and pops it on every exit, including an exception
  // from ShowForm or HandleMessage.
  struct Restore {
    TForm* form;
    ~Restore() {
      form->modal_ = false;
      form->HideForm();
      Application->PopModal(form);
    }
  } restore{this};
  ShowForm();
  for (;;) {
    // Once the quit request is taken every modal loop ends as cancelled, one entered afterwards too,
    // without waiting for input first.
    if (!Application->Terminated()) Application->HandleMessage();
    if (Application->Terminated()) {
      modal_result_ = mrCancel;
      break;
    }
    // Example: Cancel sets mrCancel, OnClose answers caNone, the result returns to mrNone and the
    // loop waits for the next message.
    if (modal_result_ != mrNone) {
      CloseModal();
      if (modal_result_ != mrNone) break;
    }
  }
  return modal_result_;
}

void TForm::Repaint() { Application->GetBackend().RepaintNow(*this); }

void TForm::SetActiveControl(TWinControl* control) {
  active_control_ = control;
  if (Visible()) Application->GetBackend().FocusChanged(*this, control);
}

namespace {

// Only windowed children take part, and stable_sort keeps equal TabOrder values in Controls()
// order. A child's own children follow it at once, whether or not it is a tab stop. Example:
// button C (TabOrder 0) and a panel (TabOrder 1) holding edits A and B give C, then the panel if
// it is a tab stop, then A and B.
void CollectTabOrder(const TWinControl& parent, bool reachable_only, std::vector<TWinControl*>& out) {
  std::vector<TWinControl*> children;
  for (TControl* c : parent.Controls())
    if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
  std::stable_sort(children.begin(), children.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
  for (TWinControl* w : children) {
    if (w->TabStop && (!reachable_only || w->CanFocus())) out.push_back(w);
    if (!w->Controls().empty()) CollectTabOrder(*w, reachable_only, out);
  }
}

}  // namespace

std::vector<TWinControl*> TForm::TabSequence(bool reachable_only) const {
  std::vector<TWinControl*> out;
  CollectTabOrder(*this, reachable_only, out);
  return out;
}

void TForm::SelectNext(bool forward) {
  auto sequence = TabSequence();
  if (sequence.empty()) return;
  // When the active control is not in the sequence, forward goes to the first control and backward
  // to the last.
  auto it = std::find(sequence.begin(), sequence.end(), active_control_);
  size_t n = sequence.size();
  size_t index;
  if (it == sequence.end())
    index = forward ? 0 : n - 1;
  else
    index = (static_cast<size_t>(it - sequence.begin()) + (forward ? 1 : n - 1)) % n;
  SetActiveControl(sequence[index]);
}

void TForm::LoadLayout(const std::string& resource_name) {
  ApplyLayout(ParseLayout(FindResource(resource_name), resource_name), *this);
}

const std::any* TForm::FindHandlerEntry(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

bool TForm::BindComponent(const std::string& name, TComponent* component) {
  auto it = binders_.find(name);
  if (it == binders_.end()) return true;  // no field for it: the form owns it all the same
  // A false result makes ApplyLayout raise "not of its field's class".
  return it->second(component);
}

bool TForm::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "ClientWidth")
    SetBounds(Left(), Top(), v.AsInt(), Height());
  else if (name == "ClientHeight")
    SetBounds(Left(), Top(), Width(), v.AsInt());
  else if (name == "BorderStyle") {
    const std::string& s = v.AsIdentifier();
    // An unknown style name falls back to bsSizeable instead of failing.
    BorderStyle = s == "bsNone"         ? bsNone
                  : s == "bsSingle"     ? bsSingle
                  : s == "bsDialog"     ? bsDialog
                  : s == "bsToolWindow" ? bsToolWindow
                                        : bsSizeable;
  } else if (name == "BorderIcons") {
    // Icons left out of the set are turned off, so BorderIcons = [] clears all three.
    BorderIcons.SystemMenu = v.HasItem("biSystemMenu");
    BorderIcons.Minimize = v.HasItem("biMinimize");
    BorderIcons.Maximize = v.HasItem("biMaximize");
  } else if (name == "Position")
    Position = v.AsIdentifier() == "poScreenCenter" ? poScreenCenter : poDesigned;
  else if (name == "OnCreate")
    OnCreate = FindHandler<void(TObject*)>(v.AsIdentifier());
  else if (name == "OnShow")
    OnShow = FindHandler<void(TObject*)>(v.AsIdentifier());
  else if (name == "OnClose")
    OnClose = FindHandler<void(TObject*, TCloseAction&)>(v.AsIdentifier());
  else if (name == "ActiveControl") {
    // ApplyLayout applies the form's properties after its children, so the name can resolve. An
    // unknown name, or a component that is not a windowed control, leaves null.
    active_control_ = dynamic_cast<TWinControl*>(FindComponent(v.AsIdentifier()));
  } else if (name == "Visible") {
    (void)v.AsBool();  // forms are shown by the program, never by their layout
  } else
    return TWinControl::ApplyProperty(name, v, form);
  return true;
}

}  // namespace ui
