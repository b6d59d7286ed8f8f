// The pictures --fullscreen draws on X, from the monitors the server reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/monitor_layout.h"

namespace velorin {
namespace x11 {

void PrintTo(const MonitorRect& m, std::ostream* os) {
  *os << m.width << "x" << m.height << "+" << m.x << "+" << m.y << (m.primary ? "*" : "");
}

namespace {

constexpr int kW = 2304;
constexpr int kH = 1368;
const MonitorRect kWhole{0, 0, kW, kH, true};

TEST(FullScreenPictures, ChoosesThePictures) {
  const MonitorRect left{0, 600, 1024, 768, false};
  const MonitorRect right{1024, 600, 1280, 720, false};
  const MonitorRect top{1024, 0, 800, 600, false};
  auto primary = [](MonitorRect m) {
    m.primary = true;
    return m;
  };
  const struct {
    const char* name;
    std::vector<MonitorRect> reported;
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
    EXPECT_EQ(FullScreenPictures(c.reported, kW, kH), c.expected);
  }
}

}  // namespace
}  // namespace x11
}  // namespace velorin
