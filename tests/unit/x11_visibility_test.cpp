// What velorin reads from the X server's monitors' power and a window's
// state: whether the display is lit, whether the window is seen.
#include <gtest/gtest.h>

#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {
namespace {

constexpr DpmsReading kNoDpms{};

DpmsReading Dpms(bool enabled, int level) { return {true, enabled, level}; }

TEST(DisplayLit, FollowsTheMonitorsPower) {
  const struct {
    const char* name;
    DpmsReading power;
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
    EXPECT_EQ(DisplayLit(c.power), c.draws) << c.name;
  }
}

TEST(WindowSeen, FollowsTheWindowsState) {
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
    EXPECT_EQ(WindowSeen(c.view), c.draws) << c.name;
  }
}

}  // namespace
}  // namespace x11
}  // namespace velorin
