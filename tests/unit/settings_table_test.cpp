// The one table of the settings: what it says, and that velorin.xml,
// which XScreenSaver's dialog reads, says the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "settings/settings_table.h"

namespace velorin {
namespace {

TEST(SettingsTable, NamesRangesAndDefaults) {
  const struct {
    const char* valueName;
    const char* option;
    const char* label;
    int low, high, def;
  } want[kFieldCount] = {
      {"Speed", "speed", "Speed", 0, 100, 50},        {"Bright", "effects", "Effects", 1, 10, 4},
      {"Algoritm", "fractal", "Fractal", 1, 30, 1},   {"Detail", "detail", "Detailed", 1, 20, 18},
      {"Color", "color", "Color", 1, 10, 3},          {"Rands", "random", "Random", 0, 1, 1},
      {"Displays", "displays", "Primary display only", 0, 1, 0},
  };
  for (int f = 0; f < kFieldCount; ++f) {
    const SettingSpec& entry = kSettingsTable[f];
    SCOPED_TRACE(want[f].valueName);
    EXPECT_EQ(entry.field, f);
    EXPECT_STREQ(entry.valueName, want[f].valueName);
    EXPECT_STREQ(entry.option, want[f].option);
    EXPECT_STREQ(entry.label, want[f].label);
    EXPECT_EQ(entry.low, want[f].low);
    EXPECT_EQ(entry.high, want[f].high);
    EXPECT_EQ(entry.defaultValue, want[f].def);
    EXPECT_EQ(entry.IsFlag(), f == kFieldRands);
    EXPECT_EQ(entry.IsChoice(), f == kFieldDisplays);
    EXPECT_EQ(entry.readAlone, f == kFieldDisplays);
    EXPECT_EQ(FindSettingByOption(want[f].option), &entry);
  }
  const SettingSpec& displays = SpecOf(kFieldDisplays);
  EXPECT_STREQ(displays.WordOf(kEveryDisplay), "all");
  EXPECT_STREQ(displays.WordOf(kPrimaryDisplayOnly), "primary");
  EXPECT_EQ(displays.WordOf(2), nullptr);
  EXPECT_EQ(displays.WordOf(-1), nullptr);
  EXPECT_EQ(FindSettingByOption("bright"), nullptr);  // the option is "effects"
}

// Each field reads and writes its own member; the flag takes any non-zero
// value as true and reads back as 1.
TEST(SettingsTable, EachEntrySetsItsOwnMember) {
  for (int f = 0; f < kFieldCount; ++f) {
    const auto field = static_cast<SettingsField>(f);
    SaverSettings s;
    SetSetting(s, field, 7);
    for (int other = 0; other < kFieldCount; ++other) {
      const int want = other == f ? (field == kFieldRands ? 1 : 7) : 0;
      EXPECT_EQ(GetSetting(s, static_cast<SettingsField>(other)), want)
          << "set " << kSettingsTable[f].valueName << ", read "
          << kSettingsTable[other].valueName;
    }
  }
}

// Numbers outside their ranges (an edited store) go to the nearer end;
// values inside, and the flag, stay as they are.
TEST(SettingsTable, ClampToRanges) {
  const struct {
    SaverSettings in, out;
  } cases[] = {
      {{50, 4, 1, 18, 3, true}, {50, 4, 1, 18, 3, true}},
      {{0, 1, 1, 1, 1, false}, {0, 1, 1, 1, 1, false}},
      {{100, 10, 30, 20, 10, true}, {100, 10, 30, 20, 10, true}},
      {{100000, 11, -3, -7, 11, false}, {100, 10, 1, 1, 10, false}},
      {{-1, 0, 31, 1000, -1, true}, {0, 1, 30, 20, 1, true}},
      {{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0, false}, {0, 10, 1, 20, 1, false}},
  };
  for (const auto& c : cases) {
    SaverSettings s = c.in;
    ClampToRanges(s);
    for (int f = 0; f < kFieldCount; ++f) {
      const auto field = static_cast<SettingsField>(f);
      EXPECT_EQ(GetSetting(s, field), GetSetting(c.out, field))
          << kSettingsTable[f].valueName << " from " << GetSetting(c.in, field);
    }
  }
}

std::string Attribute(const std::string& element, const std::string& name) {
  const std::regex re("\\s" + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(element, m, re) ? m[1].str() : std::string("(none)");
}

// XScreenSaver draws its sliders from velorin.xml: every setting is there
// with the table's option, label, range and default.
TEST(SettingsTable, XscreensaverXmlAgrees) {
  std::ifstream in(VELORIN_SOURCE_DIR "/src/platform/x11/velorin.xml");
  ASSERT_TRUE(in) << "velorin.xml not found";
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const SettingSpec& entry : kSettingsTable) {
    SCOPED_TRACE(entry.option);
    const std::string kind = entry.IsFlag() || entry.IsChoice() ? "boolean" : "number";
    const std::regex re("<" + kind + "\\s[^>]*id=\"" + entry.option + "\"[^>]*>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, re)) << "no <" << kind << " id=" << entry.option << ">";
    const std::string element = m[0].str();
    EXPECT_EQ(Attribute(element, "_label"), entry.label);
    if (entry.IsFlag()) {
      // On by default: the dialog adds the negation when it is unchecked.
      EXPECT_EQ(Attribute(element, "arg-unset"), std::string("--no-") + entry.option);
      EXPECT_EQ(entry.defaultValue, 1);
    } else if (entry.IsChoice()) {
      // A choice of two, off by default: the box sends the other word.
      ASSERT_EQ(entry.high - entry.low, 1);
      ASSERT_EQ(entry.defaultValue, entry.low);
      EXPECT_EQ(Attribute(element, "arg-set"),
                std::string("--") + entry.option + " " + entry.WordOf(entry.high));
      EXPECT_EQ(Attribute(element, "arg-unset"), "(none)");
    } else {
      EXPECT_EQ(Attribute(element, "arg"), std::string("--") + entry.option + " %");
      EXPECT_EQ(Attribute(element, "low"), std::to_string(entry.low));
      EXPECT_EQ(Attribute(element, "high"), std::to_string(entry.high));
      EXPECT_EQ(Attribute(element, "default"), std::to_string(entry.defaultValue));
    }
  }
}

}  // namespace
}  // namespace velorin
