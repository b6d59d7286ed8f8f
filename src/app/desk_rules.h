// The questions every full-screen shell faces, answered once: what input
// ends the saver, whether the display is lit, which windows draw this tick
// and when the loop wakes next, and when a new layout of monitors is
// followed. Plain data and small state machines: a shell reports facts
// (messages, events, notices, readings) and obeys the answers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/desk_layout.h"

namespace velorin {

struct DeskPoint {
  int x = 0;
  int y = 0;
};

// ---- input ----

enum class InputKind { Key, Button, Pointer };

// An input event as a shell saw it. A pointer position is in global desk
// (virtual-screen) coordinates, whichever window reported it.
struct DeskInput {
  InputKind kind = InputKind::Pointer;
  DeskPoint at;
};

// What the shell knows of the monitors when it asks about a pointer.
enum class LayoutCheck {
  NotRead,     // not read since the position came
  SameAsDesk,  // read just now: the layout the desk shows
  Differs,     // read just now: another layout (one the desk has yet to follow)
};

enum class InputVerdict {
  Keep,          // no end; a pointer position becomes the reference
  End,           // the saver ends
  ReadMonitors,  // read the monitors, then ask again with what they say
};

// A key or a button press ends the saver. A pointer position ends it only
// when it jumps (IsMouseJump) against the reference under the layout the
// shell reports now: the notice of a layout change may still be on its way,
// and a change moves the cursor (a monitor gone from under it, coordinates
// shifted with the primary), so a jump against any other layout is none.
InputVerdict JudgeInput(const DeskInput& input, DeskPoint reference, LayoutCheck layout);

// ---- layout ----

// How long a new layout must read the same before the desk follows it: one
// reconfiguration passes through several layouts within a fraction of a
// second, and following each would remake grids and contexts every time.
constexpr std::int64_t kLayoutSettleMs = 250;

// The layout a desk follows, and one that differs from it waiting to hold.
class LayoutSettle {
 public:
  void Reset(std::vector<DeskRect> followed);
  // A reading of the monitors at `nowMs`: true when the desk should follow
  // it now, the same layout having been read for kLayoutSettleMs (the
  // caller then follows Followed()).
  bool Read(const std::vector<DeskRect>& monitors, std::int64_t nowMs);
  // When the monitors should be read again for a layout waiting to hold;
  // -1 when none waits.
  std::int64_t NextRead() const { return waiting_ ? since_ + kLayoutSettleMs : -1; }
  const std::vector<DeskRect>& Followed() const { return followed_; }

 private:
  std::vector<DeskRect> followed_;
  std::vector<DeskRect> candidate_;
  bool waiting_ = false;
  std::int64_t since_ = 0;
};

// ---- display power ----

// Where a state of the display comes from. On Windows each is a power
// notice (the console's display, the older monitor-power one that Windows 7
// sends alone, and the session's own display); on X11, DPMS.
enum class DisplaySource { ConsoleDisplay, MonitorPower, SessionDisplay, Dpms };
enum class DisplayState { Off, On, Dimmed };

// How long a request to power the display off (SC_MONITORPOWER) stops the
// frames while no notice confirms a state: a request is no state (a remote
// session, a virtual machine or the system may refuse it, and then no "on"
// would ever come), but a real power-off is told within a second or two.
constexpr std::int64_t kOffRequestBoundMs = 10000;

class DisplayPower {
 public:
  void Notice(DisplaySource source, DisplayState state);
  // SC_MONITORPOWER: `off` for "power off", false for on or low power.
  void Requested(bool off, std::int64_t nowMs);
  // Whether anyone can see a picture now. The session's own display state
  // decides when it has been told (in a remote session the console's
  // display may be off while the session's is on); else the latest notice
  // of the others (two sources of one display disagree only until the
  // later one is told); with no notice at all, lit. An "off" request that
  // no notice followed makes it dark until its bound.
  bool Lit(std::int64_t nowMs) const;
  // When Lit may change on its own (an unconfirmed request's bound); -1
  // for never.
  std::int64_t NextChange(std::int64_t nowMs) const;

 private:
  struct Told {
    bool known = false;
    DisplayState state = DisplayState::On;
  };
  Told session_;
  Told latest_;  // the latest of the other sources
  std::int64_t requestUntil_ = -1;
};

// ---- drawing ----

// What a shell knows of one window at a tick.
struct WindowFacts {
  bool picture = true;     // the shell paints it: a picture with a context that works, or a
                           // black window the shell must fill itself (not one left black)
  bool seen = true;        // shown and not reported covered
  bool minimised = false;
};

// Whether the window draws this tick: the display lit and the window's
// picture working, seen and not minimised.
bool DrawsThisTick(bool lit, const WindowFacts& window);

// When the loop wakes next (a clock's time): while something draws, the
// next frame's tick; while nothing does, the earliest of the checks that
// run on their own (a negative time is one that does not run), or -1 for
// no time at all, the loop then waiting only for events.
std::int64_t NextWake(bool drawing, std::int64_t nextTick, std::initializer_list<std::int64_t> checks);

// The frame clock of a shell's loop (times in ns): one frame per 30 ms tick,
// a late frame moving the next tick without making missed ticks up, and the
// frame rate over each second of frames.
class FrameClock {
 public:
  static constexpr std::int64_t kTickNs = 30 * 1000 * 1000;

  explicit FrameClock(std::int64_t now) : nextTick_(now) {}
  std::int64_t NextTick() const { return nextTick_; }
  bool Due(std::int64_t now) const { return now >= nextTick_; }
  // A frame was drawn, ending at `now`. True, with the rate in `fps`, once a
  // second of frames has passed since the rate was last given.
  bool Drawn(std::int64_t now, double& fps);
  // The rate counts only frames drawn without a pause in between.
  void Paused() { rateStart_ = -1; frames_ = 0; }

 private:
  std::int64_t nextTick_;
  std::int64_t rateStart_ = -1;  // the end of the first frame counted
  int frames_ = 0;
};

}  // namespace velorin
