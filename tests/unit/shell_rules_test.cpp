// The rules every shell applies around the session: the mouse jump and the
// recovery after a failed settings read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_rules.h"
#include "settings/memory_store.h"
#include "settings/settings_table.h"

namespace velorin {
namespace {

TEST(IsMouseJump, MoreThanOneHundredPixelsOnEitherAxis) {
  const struct {
    int dx, dy;
    bool jump;
  } cases[] = {
      {0, 0, false},    {100, 100, false}, {-100, -100, false}, {101, 0, true},
      {0, 101, true},   {-101, 0, true},   {0, -101, true},     {101, 101, true},
      {100, -101, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(IsMouseJump(500, 400, 500 + c.dx, 400 + c.dy), c.jump);
  }
}

// A key with the six values, in the table's order.
void StoreSix(MemoryStore& st, const std::uint32_t (&values)[6]) {
  st.keyExists = true;
  for (const SettingSpec& entry : kSettingsTable) {
    if (!entry.readAlone) st.SetDword(entry.valueName, values[entry.field]);
  }
}

// A failed read is reported once; what was read before it is kept, the rest
// takes the defaults, and nothing is written.
TEST(LoadOrRecover, ReportsTheFailureAndGoesOnWithDefaultsForTheRest) {
  MemoryStore st;
  StoreSix(st, {30, 5, 7, 12, 6, 0});
  st.values.erase("Detail");
  const MemoryStore before = st;
  std::vector<std::string> reports;
  const SaverSettings s = LoadOrRecover(st, [&](const std::string& m) { reports.push_back(m); });
  EXPECT_EQ(reports, std::vector<std::string>{"Failed to get data for 'Detail'"});
  const SaverSettings defaults = DefaultSettings();
  EXPECT_EQ(s.Speed, 30);
  EXPECT_EQ(s.Bright, 5);
  EXPECT_EQ(s.Algoritm, 7);
  EXPECT_EQ(s.Detail, defaults.Detail);
  EXPECT_EQ(s.Color, defaults.Color);
  EXPECT_EQ(s.Rands, defaults.Rands);
  EXPECT_TRUE(st.writes.empty());
  EXPECT_TRUE(st.values == before.values) << "the key changed";
}

// Displays is read on its own, so a failure among the six leaves it as stored.
TEST(LoadOrRecover, DisplaysSurvivesAFailureAmongTheSix) {
  MemoryStore st;
  StoreSix(st, {30, 5, 7, 12, 6, 0});
  st.SetText("Speed", "x");
  st.SetDword("Displays", kPrimaryDisplayOnly);
  int reports = 0;
  const SaverSettings s = LoadOrRecover(st, [&](const std::string&) { ++reports; });
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(s.Speed, DefaultSettings().Speed);
  EXPECT_EQ(s.Displays, kPrimaryDisplayOnly);
}

TEST(LoadOrRecover, AGoodReadReportsNothing) {
  MemoryStore st;
  StoreSix(st, {30, 5, 7, 12, 6, 0});
  bool reported = false;
  const SaverSettings s = LoadOrRecover(st, [&](const std::string&) { reported = true; });
  EXPECT_FALSE(reported);
  EXPECT_EQ(s.Detail, 12);
  EXPECT_FALSE(s.Rands);
}

}  // namespace
}  // namespace velorin
