// Keeps an edit's window and its TEdit in step while typing travels as messages: each change the user
// makes is posted to the control and reaches it only when the queue gets there, so meanwhile the
// control's text lags behind what the window shows. One per edit window; it never blocks or runs handlers.
#pragma once

#include <string>
#include <vector>

namespace ui {

class TypingReconciler {
 public:
  // `text`: what the window and the control both show now.
  explicit TypingReconciler(std::string text = {}) : synced_(std::move(text)) {}

  // The user changed the window's text to `text`, and that text was posted to the control.
  void Typed(std::string text);

  // The control's text is `text` now. True when the window is to show it (the caller copies it over
  // when the window shows something else); false while typing is still on its way, when the window keeps
  // what the user sees. `messages_pending`: the application's queue still holds messages.
  bool ShowControlText(const std::string& text, bool messages_pending);

 private:
  std::vector<std::string> sent_;  // texts typed and posted, oldest first, not yet seen in the control
  std::string synced_;             // the control's text when the window last agreed with it
};

}  // namespace ui
