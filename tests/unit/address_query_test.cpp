// The settings in a page's address: what a shared link restores, and what a
// hand-edited or hostile one falls back to.
#include <gtest/gtest.h>

#include <string>

#include "app/address_query.h"
#include "settings/settings_table.h"

namespace velorin {
namespace {

struct Six {
  int speed, effects, fractal, detail, color, random;
};

Six SixOf(const SaverSettings& s) {
  return {s.Speed, s.Bright, s.Algoritm, s.Detail, s.Color, s.Rands ? 1 : 0};
}

void ExpectSix(const SaverSettings& got, const Six& want) {
  const Six g = SixOf(got);
  EXPECT_EQ(g.speed, want.speed);
  EXPECT_EQ(g.effects, want.effects);
  EXPECT_EQ(g.fractal, want.fractal);
  EXPECT_EQ(g.detail, want.detail);
  EXPECT_EQ(g.color, want.color);
  EXPECT_EQ(g.random, want.random);
}

constexpr Six kDefaults{50, 4, 1, 18, 3, 1};

TEST(AddressQuery, WritesTheSixInTableOrder) {
  SaverSettings s;
  s.Speed = 0;
  s.Bright = 10;
  s.Algoritm = 30;
  s.Detail = 1;
  s.Color = 7;
  s.Rands = false;
  s.Displays = kPrimaryDisplayOnly;  // not the page's: left out
  EXPECT_EQ(QueryFromSettings(s), "?speed=0&effects=10&fractal=30&detail=1&color=7&random=0");
}

TEST(AddressQuery, EverySettingSurvivesTheRoundTrip) {
  // Each field at both ends of its range, the others at their defaults.
  for (const SettingSpec& entry : kSettingsTable) {
    if (entry.field == kFieldDisplays) continue;
    for (int value : {entry.low, entry.high}) {
      SCOPED_TRACE(std::string(entry.option) + "=" + std::to_string(value));
      SaverSettings s = DefaultSettings();
      SetSetting(s, entry.field, value);
      const SaverSettings back = SettingsFromQuery(QueryFromSettings(s));
      for (const SettingSpec& other : kSettingsTable) {
        if (other.field == kFieldDisplays) continue;
        EXPECT_EQ(GetSetting(back, other.field), GetSetting(s, other.field)) << other.option;
      }
    }
  }
}

TEST(AddressQuery, ReadsValuesByTheTableRules) {
  const struct {
    const char* query;
    Six want;
  } cases[] = {
      {"", kDefaults},
      {"?", kDefaults},
      {"speed=70&effects=2&fractal=12&detail=5&color=9&random=0", {70, 2, 12, 5, 9, 0}},
      // Any order, with or without the '?'.
      {"?random=0&color=9&fractal=12", {50, 4, 12, 18, 9, 0}},
      // Out of range: the nearest end, for every field.
      {"?speed=999&effects=0&fractal=-3&detail=21&color=11",
       {100, 1, 1, 20, 10, 1}},
      {"?speed=-1&effects=11&fractal=31&detail=0&color=0", {0, 10, 30, 1, 1, 1}},
      // More digits than an int holds still clamp to the right end.
      {"?speed=99999999999999999999&fractal=-99999999999999999999", {100, 4, 1, 18, 3, 1}},
      // Not a whole decimal number: the default.
      {"?speed=abc&effects=4.5&fractal=1e1&detail=&color=0x5", kDefaults},
      {"?speed=+&effects=-&fractal= 7&detail=7 &color=%35", kDefaults},
      // A sign in front is still a whole number.
      {"?speed=+60&fractal=-0", {60, 4, 1, 18, 3, 1}},
      // Random: on for any non-zero number, default for anything else.
      {"?random=0", {50, 4, 1, 18, 3, 0}},
      {"?random=-7", kDefaults},
      {"?random=no", kDefaults},
      // Unknown keys, keys without a value, a key in another case, the
      // settings window's Displays and the store's value names are ignored.
      {"?foo=1&speed&Speed=3&displays=1&Algoritm=9&=5&&fractal=8", {50, 4, 8, 18, 3, 1}},
      // The last of a repeated key holds, a bad one included.
      {"?fractal=3&fractal=4", {50, 4, 4, 18, 3, 1}},
      {"?fractal=3&fractal=x", kDefaults},
      // A fragment is not part of the query.
      {"?fractal=5#fractal=9", {50, 4, 5, 18, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const SaverSettings s = SettingsFromQuery(c.query);
    ExpectSix(s, c.want);
    EXPECT_EQ(s.Displays, kEveryDisplay);
  }
}

TEST(AddressQuery, AHostileQueryGivesSettingsAUserCouldChoose) {
  const SaverSettings s = SettingsFromQuery("?speed=999&fractal=-3&detail=abc");
  ExpectSix(s, {100, 4, 1, 18, 3, 1});
  for (const SettingSpec& entry : kSettingsTable)
    EXPECT_TRUE(InRange(entry, GetSetting(s, entry.field))) << entry.option;
}

TEST(AddressQuery, ASeedIsReadOnlyWhenItIsAWholeNumberThatFits) {
  const struct {
    const char* query;
    std::optional<std::uint64_t> want;
  } cases[] = {
      {"?speed=0&seed=7", 7},
      {"seed=0", 0},
      {"?seed=18446744073709551615", UINT64_MAX},
      {"?seed=18446744073709551616", std::nullopt},  // 2^64
      {"?seed=99999999999999999999", std::nullopt},
      {"?seed=-1", std::nullopt},
      {"?seed=+1", std::nullopt},
      {"?seed=1e3", std::nullopt},
      {"?seed=", std::nullopt},
      {"?seed", std::nullopt},
      {"?Seed=5", std::nullopt},
      {"?seed=5&seed=x", std::nullopt},  // the last one holds
      {"?seed=x&seed=5", 5},
      {"?fractal=3#seed=5", std::nullopt},
      {"?speed=50&fractal=3&random=0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(SeedFromQuery(c.query), c.want);
  }
  // A seed is not a setting: the settings read are the same without it.
  ExpectSix(SettingsFromQuery("?seed=9&fractal=4"), {50, 4, 4, 18, 3, 1});
}

}  // namespace
}  // namespace velorin
