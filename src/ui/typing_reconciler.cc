#include "ui/typing_reconciler.h"

#include <algorithm>

namespace ui {

void TypingReconciler::Typed(std::string text) { sent_.push_back(std::move(text)); }

bool TypingReconciler::ShowControlText(const std::string& text, bool messages_pending) {
  auto taken = std::find(sent_.begin(), sent_.end(), text);
  if (taken != sent_.end()) {
    // The control took this much of the typing; what was typed after it is still on its way.
    sent_.erase(sent_.begin(), taken + 1);
  } else if (!sent_.empty() && text == synced_ && messages_pending) {
    return false;  // no typing taken yet
  } else {
    sent_.clear();  // code set the text, or typing was refused: the control's text wins
  }
  synced_ = text;
  return sent_.empty();
}

}  // namespace ui
