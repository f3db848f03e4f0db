/*
 * Runs the test script and records display work for tests to read: the forms shown and the repaint
 * counts. Wait decides what happens when the application's loop has nothing to do.
 */
#include "ui/headless/headless_backend.h"

#include "ui/forms.h"
#include "ui/socket_poll.h"

namespace ui {

void HeadlessBackend::When(std::function<bool()> ready, std::function<void()> step) {
  script_.push_back(Step{std::move(ready), std::move(step)});
}

int HeadlessBackend::RepaintCount(const TForm& form) const {
  auto it = repaints_.find(&form);
  return it == repaints_.end() ? 0 : it->second;
}

void HeadlessBackend::FormShown(TForm& form) { shown_.push_back(form.Name); }

void HeadlessBackend::RepaintNow(TForm& form) { ++repaints_[&form]; }

int HeadlessBackend::TextWidth(const TFont& font, const std::string& text) {
  // An average character of a proportional font is about half its height wide.
  return static_cast<int>(text.size()) * (font.PixelHeight() + 1) / 2;
}

void HeadlessBackend::Poll() { PollSocketWatches(*Application, 0); }

void HeadlessBackend::Wait(std::optional<Millis> deadline) {
  // Wait's order is: ready sockets, then the front script step, then a real socket wait, then the
  // virtual clock.
  if (PollSocketWatches(*Application, 0)) return;
  // Steps run strictly in order: while the front step's condition is false, later steps wait too.
  if (!script_.empty() && (!script_.front().ready || script_.front().ready())) {
    Step step = std::move(script_.front());
    script_.pop_front();
    step.run();
    return;
  }
  bool sockets = !Application->SocketWatches().empty();
  // With a timer pending, sockets get only 20 ms, so virtual time still advances.
  if (sockets && PollSocketWatches(*Application, deadline ? 20 : socket_wait_limit_ms)) return;
  if (deadline) {
    if (*deadline > virtual_time_limit) throw HeadlessStalled{"virtual time ran past its limit"};
    // The clock jumps straight to the deadline instead of sleeping.
    clock_.AdvanceTo(*deadline);
    return;
  }
  if (sockets) throw HeadlessStalled{"no socket became ready in time"};
  throw HeadlessStalled{script_.empty() ? "the loop waits with nothing scripted, no timer and no socket"
                                        : "the next scripted step's condition can never hold"};
}

}  // namespace ui
