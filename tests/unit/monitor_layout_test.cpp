// The pictures --fullscreen draws on X, from the monitors the server reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/monitor_layout.h"

namespace velorin {
namespace x11 {

// Checks two functions against tables of named cases: ChooseMonitors, which turns the reported
// rectangles into the list of pictures, and LiesOffThePrimary, which reads such a list to judge
// where a window lies. Each loop puts the case name in a SCOPED_TRACE, so a failure says which row
// broke. gtest finds PrintTo by argument-dependent lookup, so it stays outside the unnamed
// namespace; it prints a rectangle as 1280x720+1024+600, with a star after a primary one.
void PrintTo(const MonitorRect& m, std::ostream* os) {
  *os << m.width << "x" << m.height << "+" << m.x << "+" << m.y << (m.primary ? "*" : "");
}

namespace {

// The screen just holds the monitors below: 1024 + 1280 = 2304 across for left and right, 600 +
// 768 = 1368 down for top and left.
constexpr int kW = 2304;
constexpr int kH = 1368;
// Serves both as the bounds that reports are clipped to and as the expected answer when fewer than
// two monitors remain, hence the primary mark.
const MonitorRect kWhole{0, 0, kW, kH, true};

TEST(ChooseMonitors, ChoosesThePictures) {
  const MonitorRect left{0, 600, 1024, 768, false};
  const MonitorRect right{1024, 600, 1280, 720, false};
  const MonitorRect top{1024, 0, 800, 600, false};
  // Takes its argument by value, so the mark goes on a copy and the shared constants stay unmarked
  // for the other cases.
  auto primary = [](MonitorRect m) {
    m.primary = true;
    return m;
  };
  const struct {
    const char* name;
    std::vector<MonitorRect> reported;
    // Order counts, since whole vectors are compared. In the clipping case x = -100 with width
    // 1124 loses 100 columns and becomes 0 with width 1024, while the rectangle at kW starts just
    // past the last column and goes.
    std::vector<MonitorRect> expected;
  } cases[] = {
      {"nothing reported: the whole screen", {}, {kWhole}},
      {"one monitor, even a smaller one: the whole screen", {left}, {kWhole}},
      {"no primary: the first one is, the order kept",
       {left, right, top},
       {primary(left), right, top}},
      {"the primary comes first, the others keep their order",
       {left, top, primary(right)},
       {primary(right), left, top}},
      {"two marked primary: the first of them", {left, primary(top), primary(right)},
       {primary(top), left, right}},
      {"empty rectangles are dropped",
       {{5, 5, 0, 100, true}, left, {5, 5, 100, -1, false}, right},
       {primary(left), right}},
      {"a repeat is dropped and passes on its primary mark",
       {left, right, primary(left)},
       {primary(left), right}},
      {"what is left after dropping is one monitor: the whole screen",
       {left, left, {0, 0, 0, 0, false}},
       {kWhole}},
      {"clipped to the screen; wholly outside it dropped",
       {{-100, 600, 1124, 768, false}, {2000, 1000, 800, 600, true}, {kW, 0, 640, 480, false}},
       {{2000, 1000, kW - 2000, kH - 1000, true}, {0, 600, 1024, 768, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseMonitors(c.reported, kWhole), c.expected);
  }
}

// The primary at the right, 1280x720 at (1024, 600); a secondary left of it
// and one above it, as ChooseMonitors lists them.
TEST(LiesOffThePrimary, OnlyAWindowWhollyOnASecondaryMonitor) {
  const MonitorRect primary{1024, 600, 1280, 720, true};
  const MonitorRect left{0, 600, 1024, 768, false};
  const MonitorRect top{1024, 0, 800, 600, false};
  const std::vector<MonitorRect> desk{primary, left, top};
  const struct {
    const char* name;
    MonitorRect window;
    std::vector<MonitorRect> monitors;
    // True only when a single secondary holds the whole window and no part of it is on the
    // primary. A window 1024 wide at x = 0 ends at column 1023, beside the primary; at 1025 it
    // takes column 1024 too and the answer turns false.
    bool off;
  } cases[] = {
      {"exactly the primary", primary, desk, false},
      {"inside the primary", {1100, 700, 200, 150, false}, desk, false},
      {"exactly a secondary", left, desk, true},
      {"inside a secondary", {1100, 100, 200, 150, false}, desk, true},
      {"on a secondary, touching the primary's edge", {0, 600, 1024, 100, false}, desk, true},
      {"across a secondary and the primary, by one pixel", {0, 600, 1025, 100, false}, desk,
       false},
      {"across two secondaries, not the primary",
       {1100, 400, 200, 200, false},
       {{0, 0, 1000, 1000, true}, {1000, 0, 500, 500, false}, {1000, 500, 500, 500, false}},
       false},
      {"the whole root window", kWhole, desk, false},
      {"between the monitors", {0, 0, 1024, 600, false}, desk, false},
      {"no monitors listed", left, {}, false},
      {"one monitor: the whole screen is the primary", left, {kWhole}, false},
      {"secondary overlapping the primary, window in the overlap",
       {1024, 600, 100, 100, false},
       {primary, {900, 500, 400, 400, false}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LiesOffThePrimary(c.window, c.monitors), c.off);
  }
}

}  // namespace
}  // namespace x11
}  // namespace velorin
