/*
 * Keeps one picture per monitor, index k in pictures_ standing for the k-th monitor and index 0
 * for the main window. Start builds the list through Open, Change edits it by PlanDeskChange's
 * plan, and Close empties it through Free. Readings of the monitors reach Change through
 * MonitorsRead once settle_ accepts them, and InputEnds judges input against cursor_, which Start
 * and Change read anew from the shell.
 */
#include "app/desk.h"


namespace velorin {

namespace {

// SplitMix64's finaliser: neighbouring inputs give unrelated outputs.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t Desk::PictureSeed(std::uint64_t deskSeed, std::size_t k) {
  if (k == 0) return deskSeed;
  return Mix(deskSeed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(k));
}

Desk::~Desk() { Close(); }

bool Desk::Start(const SaverSettings& settings, std::uint64_t seed,
                 const std::vector<DeskRect>& monitors) {
  Close();
  settings_ = settings;
  seed_ = seed;
  // An empty list still opens a main window: one primary entry of zero size.
  const std::vector<DeskRect> rects =
      monitors.empty() ? std::vector<DeskRect>{DeskRect{0, 0, 0, 0, true}} : monitors;
  for (std::size_t k = 0; k < rects.size(); ++k) {
    pictures_.push_back(Picture{rects[k], nullptr, 0});
    // Only the main window's failure ends the start. Any other failed picture stays in the list
    // with window 0, so indices still match the monitors and Change can try it again.
    if (!Open(pictures_.back(), k) && k == 0) {
      Close();
      return false;
    }
    if (k == 0 && pictures_.front().session) {
      // Every other monitor shows the pattern the primary's start drew.
      settings_ = pictures_.front().session->Settings();
      // The pattern is already chosen, so the sessions opened later must not draw another.
      settings_.Rands = false;
    }
  }
  cursor_ = shell_.Cursor();
  settle_.Reset(monitors);
  return true;
}

bool Desk::Open(Picture& p, std::size_t k) {
  const bool drawn = p.rect.primary || settings_.Displays != kPrimaryDisplayOnly;
  if (drawn) {
    // The session is started before the window is made, since OpenWindow is given a pointer to it.
    p.session = std::make_unique<SaverSession>(pool_);
    SessionStart start;
    start.settings = settings_;
    start.rule = SizingRule::FullScreen;
    start.viewWidth = p.rect.width;
    start.viewHeight = p.rect.height;
    start.seed = PictureSeed(seed_, k);
    p.session->Start(start);
  }
  p.window = shell_.OpenWindow(p.rect, p.session.get(), k == 0);
  if (p.window == 0) {
    // Nothing to draw into: the monitor stays uncovered, and its grid goes.
    p.session.reset();
    return false;
  }
  return true;
}

void Desk::Free(Picture& p) {
  // The window goes before the session it was given; clearing both makes a second call do nothing.
  if (p.window != 0) shell_.CloseWindow(p.window);
  p.window = 0;
  p.session.reset();
}

void Desk::Change(const std::vector<DeskRect>& monitors) {
  if (pictures_.empty()) return;
  std::vector<DeskRect> before;
  for (const Picture& p : pictures_) before.push_back(p.rect);
  const DeskChange change = PlanDeskChange(before, monitors);
  for (int k : change.reshaped) {
    Picture& p = pictures_[static_cast<std::size_t>(k)];
    p.rect = monitors[static_cast<std::size_t>(k)];
    if (p.window != 0) {
      shell_.MoveWindow(p.window, p.rect, p.session.get());
    } else if (k != 0) {
      // A monitor whose window could not be made gets another try.
      Open(p, static_cast<std::size_t>(k));
    }
  }
  // The plan lists these from the highest index down, so erasing one does not shift those still to
  // go: from three monitors to one it gives 2, then 1.
  for (int k : change.closed) {
    Free(pictures_[static_cast<std::size_t>(k)]);
    pictures_.erase(pictures_.begin() + k);
  }
  for (const DeskRect& rect : change.opened) {
    pictures_.push_back(Picture{rect, nullptr, 0});
    Open(pictures_.back(), pictures_.size() - 1);
  }
  cursor_ = shell_.Cursor();
  settle_.Reset(monitors);
  ++followed_;
}

std::int64_t Desk::MonitorsRead(const std::vector<DeskRect>& monitors, std::int64_t nowMs) {
  if (!pictures_.empty() && settle_.Read(monitors, nowMs)) Change(settle_.Followed());
  return settle_.NextRead();
}

bool Desk::InputEnds(const DeskInput& input,
                     const std::function<std::vector<DeskRect>()>& readMonitors,
                     std::int64_t nowMs) {
  // Judged first without the monitors, so readMonitors runs only when the verdict depends on them.
  InputVerdict verdict = JudgeInput(input, cursor_, LayoutCheck::NotRead);
  if (verdict == InputVerdict::ReadMonitors) {
    const std::vector<DeskRect> now = readMonitors();
    MonitorsRead(now, nowMs);
    // A layout followed just now has read the cursor reference anew.
    verdict = JudgeInput(input, cursor_,
                         now == settle_.Followed() ? LayoutCheck::SameAsDesk : LayoutCheck::Differs);
  }
  if (verdict == InputVerdict::End) return true;
  if (input.kind == InputKind::Pointer) cursor_ = input.at;
  return false;
}

void Desk::Close() {
  // The secondaries first, the main window last: its close ends the saver.
  for (std::size_t k = pictures_.size(); k-- > 0;) Free(pictures_[k]);
  pictures_.clear();
}

std::size_t Desk::Sessions() const {
  std::size_t n = 0;
  for (const Picture& p : pictures_) n += p.session ? 1 : 0;
  return n;
}

}  // namespace velorin
