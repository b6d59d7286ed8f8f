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

}  // namespace
}  // namespace velorin
