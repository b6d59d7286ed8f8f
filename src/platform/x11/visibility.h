// Whether anyone can see a picture, from what the X server tells: the
// monitors' power level (DPMS) and each window's map state and visibility.
// Plain data, no X: the saver's loop feeds it. A frame nobody can see is not
// drawn, and a loop with nothing to draw sleeps until something may change.
#pragma once

#include <cstdint>

namespace velorin {
namespace x11 {

// DPMS power levels, as DPMSInfo reports them (DPMSModeOn ... DPMSModeOff).
constexpr int kPowerOn = 0;
constexpr int kPowerStandby = 1;
constexpr int kPowerSuspend = 2;
constexpr int kPowerOff = 3;

// The monitors' power as last read.
struct DisplayPower {
  bool known = false;    // the server has DPMS and it answered
  bool enabled = false;  // DPMS is enabled on the server (DPMSInfo's state)
  int level = kPowerOn;
};

// A window's visibility, as VisibilityNotify reports it (the values of
// VisibilityUnobscured, VisibilityPartiallyObscured, VisibilityFullyObscured).
enum class Visibility { Unobscured = 0, PartiallyObscured = 1, FullyObscured = 2 };

struct WindowView {
  bool mapped = true;
  Visibility visibility = Visibility::Unobscured;
};

// The monitors show a picture: no DPMS, DPMS disabled (the server then
// powers nothing down, whatever level it last had), or the level is on. A
// level outside the four known ones counts as on: drawing too much is
// better than a picture that never comes back.
bool DisplayLit(const DisplayPower& power);

// The window may be seen: it is mapped and not reported fully obscured.
// Visibility is only a hint (a compositing server never reports a window
// obscured), so every state but fully obscured draws.
bool WindowSeen(const WindowView& view);

// Draw a frame into the window.
bool ShouldDraw(const DisplayPower& power, const WindowView& view);

// When the loop wakes next, in its clock's nanoseconds. While something is
// drawn: the next frame's tick. While nothing is: the earliest of the checks
// that run on their own (the next power read, the next read of the
// monitors; a negative time is a check that does not run), or -1 for no
// time at all, the loop then waiting only for X events and signals.
std::int64_t NextWake(bool drawing, std::int64_t nextTick, std::int64_t nextPowerCheck,
                      std::int64_t nextMonitorCheck);

}  // namespace x11
}  // namespace velorin
