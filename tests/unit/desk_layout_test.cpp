// How the saver's windows follow the monitors when they change while it runs.
#include <gtest/gtest.h>

#include <vector>

#include "app/desk_layout.h"

namespace velorin {
namespace {

const DeskRect kPrimary{0, 0, 1920, 1080};
const DeskRect kLeft{-1280, 0, 1280, 1024};
const DeskRect kAbove{0, -600, 800, 600};

TEST(PlanDeskChange, WindowsFollowTheNewLayout) {
  const struct {
    const char* name;
    std::vector<DeskRect> before, after;
    std::vector<int> reshaped, closed;
    std::vector<DeskRect> opened;
  } cases[] = {
      {"nothing changed", {kPrimary, kLeft}, {kPrimary, kLeft}, {}, {}, {}},
      {"a monitor added", {kPrimary}, {kPrimary, kLeft}, {}, {}, {kLeft}},
      {"two added", {kPrimary}, {kPrimary, kLeft, kAbove}, {}, {}, {kLeft, kAbove}},
      {"the last one removed", {kPrimary, kLeft, kAbove}, {kPrimary, kLeft}, {}, {2}, {}},
      {"a middle one removed: the next moves into its window, the last closes",
       {kPrimary, kLeft, kAbove}, {kPrimary, kAbove}, {1}, {2}, {}},
      {"the primary resized", {kPrimary, kLeft}, {{0, 0, 2560, 1440}, kLeft}, {0}, {}, {}},
      {"a secondary moved", {kPrimary, kLeft}, {kPrimary, {1920, 0, 1280, 1024}}, {1}, {}, {}},
      {"all secondaries gone", {kPrimary, kLeft, kAbove}, {kPrimary}, {}, {2, 1}, {}},
      {"the system lists nothing for a moment: the main window stays", {kPrimary, kLeft}, {}, {},
       {1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DeskChange change = PlanDeskChange(c.before, c.after);
    EXPECT_EQ(change.reshaped, c.reshaped);
    EXPECT_EQ(change.closed, c.closed);
    EXPECT_EQ(change.opened, c.opened);
  }
}

// Windows' virtual screen starts left of and above the primary when monitors
// lie there: the same rule, clipped to that screen.
TEST(ChooseMonitors, VirtualScreenAtNegativeCoordinates) {
  const DeskRect screen{-1280, -600, 3200, 1680};
  DeskRect primary = kPrimary;
  primary.primary = true;
  EXPECT_EQ(ChooseMonitors({kLeft, kAbove, primary}, screen),
            (std::vector<DeskRect>{primary, kLeft, kAbove}));
  EXPECT_EQ(ChooseMonitors({{-1400, 0, 1400, 1024, false}, primary}, screen),
            (std::vector<DeskRect>{primary, kLeft}))
      << "clipped at the screen's negative left edge";
  EXPECT_EQ(ChooseMonitors({}, screen), (std::vector<DeskRect>{{-1280, -600, 3200, 1680, true}}));
}

// A monitor that lies inside another (a mirrored output at a smaller
// resolution, or a repeat) gets no picture of its own: a second window with
// its own seed would cover part of the larger one's picture.
TEST(ChooseMonitors, AMonitorInsideAnotherGetsNoWindow) {
  const DeskRect screen{0, 0, 3200, 1080};
  const DeskRect big{0, 0, 1920, 1080, false}, small{0, 0, 1280, 1024, false},
      right{1920, 0, 1280, 1024, false};
  auto P = [](DeskRect r) {
    r.primary = true;
    return r;
  };
  const struct {
    const char* name;
    std::vector<DeskRect> reported, chosen;
  } cases[] = {
      {"clone mode at two resolutions, the smaller one primary, reported first",
       {P(small), big, right}, {P(big), right}},
      {"the smaller one reported last", {P(big), right, small}, {P(big), right}},
      {"the container reported last takes the first one's place", {small, right, P(big)},
       {P(big), right}},
      {"an exact repeat", {P(big), right, right}, {P(big), right}},
      {"inside a secondary, the mark stays with the primary", {P(big), right, {2000, 10, 640, 480}},
       {P(big), right}},
      {"overlapping but not inside: both kept", {P(big), {1000, 0, 1280, 1024, false}},
       {P(big), {1000, 0, 1280, 1024, false}}},
      {"several inside one: one picture, the whole screen", {small, {100, 100, 640, 480}, big},
       {{0, 0, 3200, 1080, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseMonitors(c.reported, screen), c.chosen);
  }
}

}  // namespace
}  // namespace velorin
