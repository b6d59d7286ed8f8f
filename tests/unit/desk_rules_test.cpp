// The rules every full-screen shell obeys: what input ends the saver, when a
// new layout is followed, whether the display is lit, which windows draw
// and when the loop wakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desk_rules.h"

namespace velorin {
namespace {

const char* Name(InputVerdict v) {
  switch (v) {
    case InputVerdict::Keep: return "keep";
    case InputVerdict::End: return "end";
    case InputVerdict::ReadMonitors: return "read the monitors";
  }
  return "?";
}

TEST(JudgeInput, KeysButtonsGlidesAndJumps) {
  const DeskPoint ref{500, 400};
  const struct {
    const char* name;
    DeskInput input;
    LayoutCheck layout;
    InputVerdict verdict;
  } cases[] = {
      {"a key", {InputKind::Key, ref}, LayoutCheck::NotRead, InputVerdict::End},
      {"a button where the pointer is", {InputKind::Button, ref}, LayoutCheck::NotRead,
       InputVerdict::End},
      {"a glide of 100 on both axes", {InputKind::Pointer, {600, 300}}, LayoutCheck::NotRead,
       InputVerdict::Keep},
      {"a jump, monitors not read", {InputKind::Pointer, {601, 400}}, LayoutCheck::NotRead,
       InputVerdict::ReadMonitors},
      {"a jump under the desk's own layout", {InputKind::Pointer, {500, 299}},
       LayoutCheck::SameAsDesk, InputVerdict::End},
      {"a jump under a layout the desk has yet to follow", {InputKind::Pointer, {-900, 400}},
       LayoutCheck::Differs, InputVerdict::Keep},
      {"a glide needs no reading whatever the layout", {InputKind::Pointer, {550, 450}},
       LayoutCheck::Differs, InputVerdict::Keep},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Name(JudgeInput(c.input, ref, c.layout)), Name(c.verdict)) << c.name;
  }
}

const DeskRect kA{0, 0, 1920, 1080, true};
const DeskRect kB{1920, 0, 1280, 1024, false};

// A layout is followed once it has read the same for the settle time; one
// that changes again meanwhile starts the wait anew; one back to the
// followed layout is no change at all.
TEST(LayoutSettle, FollowsALayoutOnceItHasHeld) {
  const std::vector<DeskRect> one = {kA}, two = {kA, kB}, moved = {kA, {1920, 56, 1280, 1024}};
  const struct {
    const char* name;
    std::vector<std::pair<std::vector<DeskRect>, std::int64_t>> readings;
    std::vector<bool> follows;
    std::int64_t nextRead;
  } cases[] = {
      {"unchanged", {{one, 0}, {one, 5000}}, {false, false}, -1},
      {"held for the settle time", {{two, 0}, {two, kLayoutSettleMs}}, {false, true}, -1},
      {"read again too soon", {{two, 0}, {two, kLayoutSettleMs - 1}}, {false, false}, kLayoutSettleMs},
      {"changed again meanwhile: the wait starts anew",
       {{two, 0}, {moved, 200}, {moved, 200 + kLayoutSettleMs - 1}, {moved, 200 + kLayoutSettleMs}},
       {false, false, false, true}, -1},
      {"back to the followed one before it held",
       {{two, 0}, {one, 100}, {two, 300}, {two, 300 + kLayoutSettleMs}},
       {false, false, false, true}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutSettle settle;
    settle.Reset(one);
    std::vector<bool> follows;
    for (const auto& r : c.readings) follows.push_back(settle.Read(r.first, r.second));
    EXPECT_EQ(follows, c.follows);
    EXPECT_EQ(settle.NextRead(), c.nextRead);
    if (follows.back()) {
      EXPECT_EQ(settle.Followed(), c.readings.back().first);
    }
  }
}

// Each step: a notice (source, state) or a request (off or not) at a time,
// then whether the display is lit at that time.
struct PowerStep {
  enum { Notice, Request, Look } what;
  DisplaySource source;
  DisplayState state;
  bool off;
  std::int64_t atMs;
  bool lit;
};
PowerStep Told(DisplaySource s, DisplayState st, std::int64_t at, bool lit) {
  return {PowerStep::Notice, s, st, false, at, lit};
}
PowerStep Asked(bool off, std::int64_t at, bool lit) {
  return {PowerStep::Request, DisplaySource::ConsoleDisplay, DisplayState::On, off, at, lit};
}
PowerStep Look(std::int64_t at, bool lit) {
  return {PowerStep::Look, DisplaySource::ConsoleDisplay, DisplayState::On, false, at, lit};
}
using S = DisplaySource;
using D = DisplayState;

TEST(DisplayPower, NoticesRequestsAndSourcesThatDisagree) {
  const struct {
    const char* name;
    std::vector<PowerStep> steps;
  } cases[] = {
      {"no notice: lit", {Asked(false, 0, true)}},
      {"console off, dimmed, on",
       {Told(S::ConsoleDisplay, D::Off, 0, false), Told(S::ConsoleDisplay, D::Dimmed, 1, true),
        Told(S::ConsoleDisplay, D::On, 2, true)}},
      {"only the monitor-power notice, as Windows 7 sends it",
       {Told(S::MonitorPower, D::Off, 0, false), Told(S::MonitorPower, D::On, 1, true)}},
      {"two sources of the console's display: the later told decides",
       {Told(S::ConsoleDisplay, D::On, 0, true), Told(S::MonitorPower, D::Off, 1, false),
        Told(S::ConsoleDisplay, D::On, 2, true)}},
      {"a remote session: its own display on while the console's is off",
       {Told(S::SessionDisplay, D::On, 0, true), Told(S::ConsoleDisplay, D::Off, 1, true),
        Told(S::MonitorPower, D::Off, 2, true), Told(S::SessionDisplay, D::Off, 3, false)}},
      {"an off request with no notice after it: dark only until its bound",
       {Asked(true, 1000, false), Look(1000 + kOffRequestBoundMs - 1, false),
        Look(1000 + kOffRequestBoundMs, true)}},
      {"a second request starts the bound anew",
       {Asked(true, 0, false), Asked(true, 5000, false), Look(kOffRequestBoundMs, false),
        Look(5000 + kOffRequestBoundMs, true)}},
      {"an off request while a notice said off: dark past the bound",
       {Told(S::ConsoleDisplay, D::Off, 0, false), Asked(true, 10, false),
        Look(10 * kOffRequestBoundMs, false)}},
      {"an off request confirmed by a notice stays dark past the bound",
       {Asked(true, 0, false), Told(S::ConsoleDisplay, D::Off, 500, false),
        Look(10 * kOffRequestBoundMs, false)}},
      {"DPMS, the one source on X11",
       {Told(S::Dpms, D::Off, 0, false), Told(S::Dpms, D::On, 1, true)}},
      {"an off request answered on: lit at once",
       {Asked(true, 0, false), Told(S::ConsoleDisplay, D::On, 300, true)}},
      {"an on request ends the wait", {Asked(true, 0, false), Asked(false, 100, true)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayPower power;
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      const PowerStep& s = c.steps[k];
      if (s.what == PowerStep::Notice) power.Notice(s.source, s.state);
      if (s.what == PowerStep::Request) power.Requested(s.off, s.atMs);
      EXPECT_EQ(power.Lit(s.atMs), s.lit) << "step " << k;
    }
  }
}

// A request to power off that nothing confirms: the frames stop, the loop
// is told when to look again, and at the bound the picture comes back.
TEST(DisplayPower, AnUnconfirmedOffRequestEndsAtItsBound) {
  DisplayPower power;
  power.Requested(true, 5000);
  EXPECT_FALSE(power.Lit(5000));
  EXPECT_EQ(power.NextChange(5000), 5000 + kOffRequestBoundMs);
  EXPECT_FALSE(power.Lit(5000 + kOffRequestBoundMs - 1));
  EXPECT_TRUE(power.Lit(5000 + kOffRequestBoundMs));
  EXPECT_EQ(power.NextChange(5000 + kOffRequestBoundMs), -1);
  // Confirmed: the state is the notice's, and nothing changes on its own.
  power.Requested(true, 20000);
  power.Notice(DisplaySource::ConsoleDisplay, DisplayState::Off);
  EXPECT_EQ(power.NextChange(20001), -1);
  EXPECT_FALSE(power.Lit(20000 + 10 * kOffRequestBoundMs));
}

TEST(DrawsThisTick, FromPowerAndEachWindowsFacts) {
  const struct {
    const char* name;
    bool lit;
    WindowFacts facts;
    bool draws;
  } cases[] = {
      {"lit, seen, a picture", true, {true, true, false}, true},
      {"display off", false, {true, true, false}, false},
      {"covered or unmapped", true, {true, false, false}, false},
      {"minimised", true, {true, true, true}, false},
      {"black: its context failed, or primary only", true, {false, true, false}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawsThisTick(c.lit, c.facts), c.draws) << c.name;
}

TEST(NextWake, SleepsPastTheTickWhenNothingIsDrawn) {
  const struct {
    const char* name;
    bool drawing;
    std::int64_t tick, power, monitors, expected;
  } cases[] = {
      {"drawing: the tick, though a check comes sooner", true, 300, 100, 200, 300},
      {"drawing, no checks", true, 300, -1, -1, 300},
      {"paused: the power read", false, 300, 1000, -1, 1000},
      {"paused: the monitors' read", false, 300, -1, 900, 900},
      {"paused: the earlier of both", false, 300, 1000, 900, 900},
      {"paused: the earlier of both, the other way", false, 300, 800, 900, 800},
      {"paused: a check already due", false, 300, 0, 900, 0},
      {"paused, no checks: only events wake it", false, 300, -1, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextWake(c.drawing, c.tick, {c.power, c.monitors}), c.expected) << c.name;
  }
}

// One frame per tick: a late frame moves the next tick and misses are not
// made up; the rate is given once a second of frames has passed, and a
// pause starts the count again.
TEST(FrameClock, PacesFramesAndCountsTheRate) {
  const std::int64_t ms = 1000 * 1000;
  FrameClock clock(0);
  double fps = -1;
  EXPECT_TRUE(clock.Due(0));
  EXPECT_FALSE(clock.Drawn(5 * ms, fps));  // the first frame starts the count
  EXPECT_EQ(clock.NextTick(), 30 * ms);
  EXPECT_FALSE(clock.Due(29 * ms));
  EXPECT_FALSE(clock.Drawn(100 * ms, fps));  // late: the next tick is now
  EXPECT_EQ(clock.NextTick(), 100 * ms);
  EXPECT_EQ(fps, -1);
  int frames = 1;  // counted so far: the late one
  std::int64_t t = 100 * ms;
  bool given = false;
  while (!given) {
    t += 30 * ms;
    ++frames;
    given = clock.Drawn(t, fps);
  }
  EXPECT_GE(t - 5 * ms, 1000 * ms);
  EXPECT_NEAR(fps, frames / ((t - 5 * ms) / 1e9), 1e-9);  // every frame after the first
  clock.Paused();
  EXPECT_FALSE(clock.Drawn(t + 30 * ms, fps));  // counting begins again
}

}  // namespace
}  // namespace velorin
