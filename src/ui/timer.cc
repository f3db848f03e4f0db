/*
 * Runs a timer whose ticks are queued messages. Each timer registers with Application when made
 * and leaves when destroyed. The application asks NextTickDue when to post, calls MarkTickPosted
 * on posting, and later calls DeliverTick, which runs OnTimer. tick_pending_ ties the three
 * together: posting sets it, and delivery or any Rearm clears it.
 */
#include "ui/timer.h"

#include "ui/application.h"
#include "ui/layout_value.h"

namespace ui {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Application->AddTimer(this);
  Rearm();
}

TTimer::~TTimer() {
  if (Application) Application->RemoveTimer(this);
}

void TTimer::Rearm() {
  tick_pending_ = false;
  next_due_ = Application->GetClock().Now() + interval_;
}

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Rearm();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Enabling starts a new interval from now; disabling drops a waiting tick.
  Rearm();
}

std::optional<Millis> TTimer::NextTickDue() const {
  // No due time is given while a tick waits, so at most one is queued; an interval of zero or less
  // never ticks.
  if (!enabled_ || interval_ <= 0 || tick_pending_) return std::nullopt;
  return next_due_;
}

void TTimer::MarkTickPosted(Millis now) {
  tick_pending_ = true;
  // The next interval counts from posting, not from the due time: with an interval of 1000, a tick
  // posted at 5030 makes the next one due at 6030.
  next_due_ = now + interval_;
}

void TTimer::DeliverTick() {
  if (!tick_pending_) return;  // dropped by a disable (or re-enable) since it was posted
  tick_pending_ = false;
  if (enabled_ && interval_ > 0 && OnTimer) OnTimer(this);
}

bool TTimer::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "Interval")
    SetInterval(v.AsInt());
  else if (name == "Enabled")
    SetEnabled(v.AsBool());
  else if (name == "OnTimer")
    OnTimer = form.FindHandler<void(TObject*)>(v.AsIdentifier());
  else
    return TComponent::ApplyProperty(name, v, form);
  return true;
}

}  // namespace ui
