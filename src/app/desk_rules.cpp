/*
 * Answers a shell's questions from the facts it passes in; no function here reads a clock or a
 * monitor. JudgeInput, DrawsThisTick and NextWake keep nothing between calls, while LayoutSettle,
 * DisplayPower and FrameClock remember earlier ones, so the times given to one object must come
 * from one clock. Times that do not apply are negative, which lets NextRead and NextChange go
 * straight into NextWake as checks.
 */
#include "app/desk_rules.h"

#include "app/shell_rules.h"

namespace velorin {

InputVerdict JudgeInput(const DeskInput& input, DeskPoint reference, LayoutCheck layout) {
  if (input.kind != InputKind::Pointer) return InputVerdict::End;
  // Tested before the layout, so small moves never cost a reading of the monitors.
  if (!IsMouseJump(reference.x, reference.y, input.at.x, input.at.y)) return InputVerdict::Keep;
  switch (layout) {
    case LayoutCheck::NotRead: return InputVerdict::ReadMonitors;
    case LayoutCheck::SameAsDesk: return InputVerdict::End;
    case LayoutCheck::Differs: return InputVerdict::Keep;
  }
  return InputVerdict::Keep;
}

// Drops a waiting candidate too, or an old wait could replace the layout just set.
void LayoutSettle::Reset(std::vector<DeskRect> followed) {
  followed_ = std::move(followed);
  candidate_.clear();
  waiting_ = false;
}

bool LayoutSettle::Read(const std::vector<DeskRect>& monitors, std::int64_t nowMs) {
  if (monitors == followed_) {
    // Back to what the desk shows: whatever passed in between is forgotten.
    waiting_ = false;
    return false;
  }
  // A different candidate restarts the wait: A read at 0 ms, then B at 100, 300 and 350 gives true
  // at 350, when B has held for 250.
  if (!waiting_ || monitors != candidate_) {
    candidate_ = monitors;
    since_ = nowMs;
    waiting_ = true;
    return false;
  }
  if (nowMs - since_ < kLayoutSettleMs) return false;
  followed_ = candidate_;
  waiting_ = false;
  return true;
}

void DisplayPower::Notice(DisplaySource source, DisplayState state) {
  if (source == DisplaySource::SessionDisplay) {
    session_ = {true, state};
  } else {
    latest_ = {true, state};
  }
  // A state told after a request is what came of it.
  requestUntil_ = -1;
}

void DisplayPower::Requested(bool off, std::int64_t nowMs) {
  requestUntil_ = off ? nowMs + kOffRequestBoundMs : -1;
}

bool DisplayPower::Lit(std::int64_t nowMs) const {
  if (requestUntil_ >= 0 && nowMs < requestUntil_) return false;
  const Told& told = session_.known ? session_ : latest_;
  return !told.known || told.state != DisplayState::Off;
}

std::int64_t DisplayPower::NextChange(std::int64_t nowMs) const {
  return requestUntil_ >= 0 && nowMs < requestUntil_ ? requestUntil_ : -1;
}

bool DrawsThisTick(bool lit, const WindowFacts& window) {
  return lit && window.picture && window.seen && !window.minimised;
}

std::int64_t NextWake(bool drawing, std::int64_t nextTick, std::initializer_list<std::int64_t> checks) {
  if (drawing) return nextTick;
  std::int64_t wake = -1;
  for (std::int64_t check : checks) {
    if (check >= 0 && (wake < 0 || check < wake)) wake = check;
  }
  return wake;
}

bool FrameClock::Drawn(std::int64_t now, double& fps) {
  // Counts from the planned tick, not from `now`, so drawing time does not add up: a tick at 0 ms
  // with its frame ending at 12 sets the next at 30, one ending at 45 sets it at 45.
  nextTick_ += kTickNs;
  if (nextTick_ < now) nextTick_ = now;
  if (rateStart_ < 0) {
    rateStart_ = now;
    return false;
  }
  ++frames_;
  if (now - rateStart_ < 1000 * 1000 * 1000LL) return false;
  fps = frames_ / (static_cast<double>(now - rateStart_) / 1e9);
  rateStart_ = now;
  frames_ = 0;
  return true;
}

}  // namespace velorin
