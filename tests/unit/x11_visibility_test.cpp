// Whether velorin draws a frame, from the monitors' power and the window's
// state, and how long its loop sleeps when it draws nothing.
#include <gtest/gtest.h>

#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {
namespace {

constexpr DisplayPower kNoDpms{};
constexpr WindowView kShown{};

DisplayPower Dpms(bool enabled, int level) { return {true, enabled, level}; }

TEST(ShouldDraw, FollowsTheMonitorsPower) {
  const struct {
    const char* name;
    DisplayPower power;
    bool draws;
  } cases[] = {
      {"no DPMS on the server", kNoDpms, true},
      {"on", Dpms(true, kPowerOn), true},
      {"standby", Dpms(true, kPowerStandby), false},
      {"suspend", Dpms(true, kPowerSuspend), false},
      {"off", Dpms(true, kPowerOff), false},
      // The server powers nothing down while DPMS is disabled, whatever
      // level it last reported.
      {"disabled, level off", Dpms(false, kPowerOff), true},
      // A stale reading from a server that lost DPMS is no reason to stop.
      {"not known, level off", {false, true, kPowerOff}, true},
      {"a level no server reports", Dpms(true, 7), true},
      {"a negative level", Dpms(true, -1), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShouldDraw(c.power, kShown), c.draws) << c.name;
    EXPECT_EQ(DisplayLit(c.power), c.draws) << c.name;
  }
}

TEST(ShouldDraw, FollowsTheWindowsState) {
  const struct {
    const char* name;
    WindowView view;
    bool draws;
  } cases[] = {
      {"mapped, unobscured", {true, Visibility::Unobscured}, true},
      {"mapped, partly covered", {true, Visibility::PartiallyObscured}, true},
      {"mapped, fully covered", {true, Visibility::FullyObscured}, false},
      {"unmapped", {false, Visibility::Unobscured}, false},
      {"unmapped, partly covered when last seen", {false, Visibility::PartiallyObscured}, false},
      {"unmapped and covered", {false, Visibility::FullyObscured}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShouldDraw(Dpms(true, kPowerOn), c.view), c.draws) << c.name;
    EXPECT_EQ(WindowSeen(c.view), c.draws) << c.name;
    // A dark monitor draws nothing, however the window stands.
    EXPECT_FALSE(ShouldDraw(Dpms(true, kPowerOff), c.view)) << c.name;
  }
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
    EXPECT_EQ(NextWake(c.drawing, c.tick, c.power, c.monitors), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace x11
}  // namespace velorin
