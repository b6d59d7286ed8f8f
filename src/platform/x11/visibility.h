// Whether anyone can see a picture, from what the X server tells: the
// monitors' power level (DPMS) and each window's map state and visibility.
// Plain data, no X: the saver's loop turns the readings into the facts the
// desk's rules (app/desk_rules.h) take.
#pragma once

namespace velorin {
namespace x11 {

// DPMS power levels, as DPMSInfo reports them (DPMSModeOn ... DPMSModeOff).
constexpr int kPowerOn = 0;
constexpr int kPowerStandby = 1;
constexpr int kPowerSuspend = 2;
constexpr int kPowerOff = 3;

// The monitors' power as last read.
struct DpmsReading {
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
bool DisplayLit(const DpmsReading& power);

// The window may be seen: it is mapped and not reported fully obscured.
// Visibility is only a hint (a compositing server never reports a window
// obscured), so every state but fully obscured draws.
bool WindowSeen(const WindowView& view);

}  // namespace x11
}  // namespace velorin
