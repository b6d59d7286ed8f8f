// LoadSettings and SaveSettings over the in-memory store: the first-run
// rule, the read order, the exact messages and where a failure stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/memory_store.h"
#include "settings/saver_settings.h"

namespace velorin {
namespace {

// A first run writes the six; a save writes Displays after them.
const std::vector<std::string> kWriteOrder = {"Speed", "Bright", "Algoritm",
                                              "Detail", "Color", "Rands"};
const std::vector<std::string> kSaveOrder = {"Speed", "Bright", "Algoritm", "Detail",
                                             "Color", "Rands",  "Displays"};

void StoreSix(MemoryStore& st, std::uint32_t speed, std::uint32_t bright, std::uint32_t algoritm,
              std::uint32_t detail, std::uint32_t color, std::uint32_t rands) {
  st.SetDword("Speed", speed);
  st.SetDword("Bright", bright);
  st.SetDword("Algoritm", algoritm);
  st.SetDword("Detail", detail);
  st.SetDword("Color", color);
  st.SetDword("Rands", rands);
}

void ExpectSettings(const SaverSettings& s, int speed, int bright, int algoritm, int detail,
                    int color, bool rands) {
  EXPECT_EQ(s.Speed, speed);
  EXPECT_EQ(s.Bright, bright);
  EXPECT_EQ(s.Algoritm, algoritm);
  EXPECT_EQ(s.Detail, detail);
  EXPECT_EQ(s.Color, color);
  EXPECT_EQ(s.Rands, rands);
}

void ExpectKeyClosed(const MemoryStore& st) {
  EXPECT_FALSE(st.isOpen);
  EXPECT_EQ(st.opens, st.closes);
}

// The preview never reads the store: it runs on these values, with a
// pattern drawn at its start (Rands on; Algoritm is not used).
TEST(PreviewSettings, AreTheFixedValues) {
  const SaverSettings s = PreviewSettings();
  EXPECT_EQ(s.Speed, 40);
  EXPECT_EQ(s.Bright, 4);
  EXPECT_EQ(s.Detail, 18);
  EXPECT_EQ(s.Color, 3);
  EXPECT_TRUE(s.Rands);
}

TEST(LoadSettings, NoKeyWritesTheDefaults) {
  MemoryStore st;
  SaverSettings s;
  const SettingsOutcome out = LoadSettings(s, st);
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.message, "");
  ExpectSettings(s, 50, 4, 1, 18, 3, true);
  EXPECT_TRUE(st.keyExists);
  EXPECT_EQ(st.writes, kWriteOrder);
  EXPECT_EQ(st.Dword("Speed"), 50u);
  EXPECT_EQ(st.Dword("Bright"), 4u);
  EXPECT_EQ(st.Dword("Algoritm"), 1u);
  EXPECT_EQ(st.Dword("Detail"), 18u);
  EXPECT_EQ(st.Dword("Color"), 3u);
  EXPECT_EQ(st.Dword("Rands"), 1u);
  ExpectKeyClosed(st);
}

// The first run is Speed, Bright, Algoritm and Detail all 0; Color and Rands
// take no part in the test.
TEST(LoadSettings, FirstRunRule) {
  struct Case {
    std::uint32_t stored[6];
    bool defaults;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 7, 0}, true},   // Color 7 is replaced too
      {{0, 0, 0, 0, 0, 1}, true},
      {{0, 3, 0, 0, 0, 0}, false},  // Speed 0 is a valid setting
      {{0, 0, 0, 7, 0, 0}, false},
      {{0, 0, 5, 0, 0, 0}, false},
      {{9, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::uint32_t>(c.stored, c.stored + 6)));
    MemoryStore st;
    StoreSix(st, c.stored[0], c.stored[1], c.stored[2], c.stored[3], c.stored[4], c.stored[5]);
    SaverSettings s;
    EXPECT_TRUE(LoadSettings(s, st).ok);
    if (c.defaults) {
      ExpectSettings(s, 50, 4, 1, 18, 3, true);
      EXPECT_EQ(st.writes, kWriteOrder);
      EXPECT_EQ(st.Dword("Color"), 3u);
    } else {
      ExpectSettings(s, static_cast<int>(c.stored[0]), static_cast<int>(c.stored[1]),
                     static_cast<int>(c.stored[2]), static_cast<int>(c.stored[3]),
                     static_cast<int>(c.stored[4]), c.stored[5] != 0);
      EXPECT_TRUE(st.writes.empty());
    }
    ExpectKeyClosed(st);
  }
}

// Values are used as stored, in range or not; sizing deals with Detail.
TEST(LoadSettings, ValuesAreReadUnchecked) {
  MemoryStore st;
  StoreSix(st, 100, 11, 45, 1000, 0, 1);
  SaverSettings s;
  EXPECT_TRUE(LoadSettings(s, st).ok);
  ExpectSettings(s, 100, 11, 45, 1000, 0, true);
  st.SetDword("Detail", static_cast<std::uint32_t>(-5));
  EXPECT_TRUE(LoadSettings(s, st).ok);
  EXPECT_EQ(s.Detail, -5);
}

TEST(Rands, AnyNonZeroReadsTrueAndSavesAsOne) {
  for (std::uint32_t stored : {1u, 5u, 0x80000000u, 0xFFFFFFFFu}) {
    MemoryStore st;
    StoreSix(st, 50, 4, 1, 18, 3, stored);
    SaverSettings s;
    ASSERT_TRUE(LoadSettings(s, st).ok);
    EXPECT_TRUE(s.Rands) << stored;
    ASSERT_TRUE(SaveSettings(s, st).ok);
    EXPECT_EQ(st.Dword("Rands"), 1u);
  }
  MemoryStore st;
  StoreSix(st, 50, 4, 1, 18, 3, 0);
  SaverSettings s;
  ASSERT_TRUE(LoadSettings(s, st).ok);
  EXPECT_FALSE(s.Rands);
  ASSERT_TRUE(SaveSettings(s, st).ok);
  EXPECT_EQ(st.Dword("Rands"), 0u);
}

// A failing read ends the load at that value: the fields before it hold what
// was read, it and the ones after it keep what they held, no defaults are
// applied, and the key is closed.
TEST(LoadSettings, ReadFailuresStopAtTheFailingValue) {
  struct Case {
    const char* name;
    void (*spoil)(MemoryStore&);
    std::string message;
    int field;
  };
  const Case cases[] = {
      {"Color missing", [](MemoryStore& st) { st.values.erase("Color"); },
       "Failed to get data for 'Color'", kFieldColor},
      {"Detail as a 3-byte text", [](MemoryStore& st) { st.SetText("Detail", "18"); },
       "Invalid data type for 'Detail'", kFieldDetail},
      {"Detail as a 4-byte text", [](MemoryStore& st) { st.SetText("Detail", "123"); },
       "Invalid data type for 'Detail'", kFieldDetail},
      {"Detail as a 5-byte text", [](MemoryStore& st) { st.SetText("Detail", "1234"); },
       "Failed to get data for 'Detail'", kFieldDetail},
      {"Speed missing", [](MemoryStore& st) { st.values.erase("Speed"); },
       "Failed to get data for 'Speed'", kFieldSpeed},
      {"Rands as text", [](MemoryStore& st) { st.SetText("Rands", "1"); },
       "Invalid data type for 'Rands'", kFieldRands},
      // The first failure in read order is the one reported.
      {"Bright missing and Color a text",
       [](MemoryStore& st) {
         st.values.erase("Bright");
         st.SetText("Color", "x");
       },
       "Failed to get data for 'Bright'", kFieldBright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore st;
    StoreSix(st, 0, 0, 0, 0, 6, 0);  // all four zero: defaults if it got that far
    c.spoil(st);
    SaverSettings s{11, 12, 13, 14, 15, true};
    const SettingsOutcome out = LoadSettings(s, st);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(out.failedField, c.field);
    const int held[6] = {11, 12, 13, 14, 15, 1};
    const int read[6] = {0, 0, 0, 0, 6, 0};
    const int got[6] = {s.Speed, s.Bright, s.Algoritm, s.Detail, s.Color, s.Rands ? 1 : 0};
    for (int f = 0; f < 6; ++f) {
      EXPECT_EQ(got[f], f < c.field ? read[f] : held[f]) << velorin::ValueName(f);
    }
    EXPECT_TRUE(st.writes.empty());
    ExpectKeyClosed(st);
  }
}

// A key that cannot be opened counts as missing: the defaults apply and are
// written if the key can be created; if not, they stay in memory.
TEST(LoadSettings, KeyThatCannotBeOpened) {
  {
    MemoryStore st;
    StoreSix(st, 70, 2, 9, 10, 5, 0);
    st.openFails = true;
    SaverSettings s;
    EXPECT_TRUE(LoadSettings(s, st).ok);
    ExpectSettings(s, 50, 4, 1, 18, 3, true);
    EXPECT_EQ(st.writes, kWriteOrder);
    ExpectKeyClosed(st);
  }
  {
    MemoryStore st;
    st.openFails = true;
    st.createFails = true;
    SaverSettings s;
    EXPECT_TRUE(LoadSettings(s, st).ok);
    ExpectSettings(s, 50, 4, 1, 18, 3, true);
    EXPECT_TRUE(st.writes.empty());
    EXPECT_FALSE(st.keyExists);
  }
  {
    // Fields that already hold a setting are kept when the key is missing.
    MemoryStore st;
    SaverSettings s{40, 0, 0, 0, 0, false};
    EXPECT_TRUE(LoadSettings(s, st).ok);
    ExpectSettings(s, 40, 0, 0, 0, 0, false);
    EXPECT_TRUE(st.writes.empty());
  }
}

TEST(LoadSettings, FirstRunWriteFailureStopsThere) {
  MemoryStore st;
  st.failingWrites = {"Algoritm"};
  SaverSettings s;
  const SettingsOutcome out = LoadSettings(s, st);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "Failed to set data for 'Algoritm'");
  ExpectSettings(s, 50, 4, 1, 18, 3, true);
  EXPECT_EQ(st.writes, (std::vector<std::string>{"Speed", "Bright"}));
  ExpectKeyClosed(st);
}

TEST(SaveSettings, WritesTheSixThenDisplaysInOrder) {
  MemoryStore st;
  const SaverSettings s{0, 10, 30, 20, 1, false, kPrimaryDisplayOnly};
  EXPECT_TRUE(SaveSettings(s, st).ok);
  EXPECT_EQ(st.writes, kSaveOrder);
  EXPECT_EQ(st.Dword("Displays"), 1u);
  EXPECT_EQ(st.Dword("Speed"), 0u);
  EXPECT_EQ(st.Dword("Bright"), 10u);
  EXPECT_EQ(st.Dword("Algoritm"), 30u);
  EXPECT_EQ(st.Dword("Detail"), 20u);
  EXPECT_EQ(st.Dword("Color"), 1u);
  EXPECT_EQ(st.Dword("Rands"), 0u);
  ExpectKeyClosed(st);
  // Saving twice writes the same values twice.
  EXPECT_TRUE(SaveSettings(s, st).ok);
  EXPECT_EQ(st.writes.size(), 14u);
  EXPECT_EQ(st.Dword("Bright"), 10u);
}

TEST(SaveSettings, WriteFailureStopsAtTheFailingValue) {
  MemoryStore st;
  st.failingWrites = {"Detail", "Rands"};
  const SettingsOutcome out = SaveSettings({50, 4, 7, 18, 3, true}, st);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "Failed to set data for 'Detail'");
  EXPECT_EQ(out.failedField, kFieldDetail);
  EXPECT_EQ(st.writes, (std::vector<std::string>{"Speed", "Bright", "Algoritm"}));
  EXPECT_FALSE(st.Has("Color"));
  ExpectKeyClosed(st);
}

// A key that can be neither opened nor created: nothing written, nothing
// reported.
TEST(SaveSettings, KeyThatCannotBeCreatedIsSilent) {
  MemoryStore st;
  st.createFails = true;
  const SettingsOutcome out = SaveSettings({50, 4, 7, 18, 3, true}, st);
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.message, "");
  EXPECT_TRUE(st.writes.empty());
}

// Displays, read on its own after the six: anything but a stored 0 or 1 is
// the default (every display), without an error and without a write, and a
// failure among the six does not keep it from being read.
TEST(Displays, IsReadAloneAfterTheSix) {
  struct Case {
    const char* name;
    void (*store)(MemoryStore&);
    std::int32_t displays;
    const char* message;  // of the six's load, "" when it succeeds
  };
  const Case cases[] = {
      {"a key of the six alone", [](MemoryStore&) {}, kEveryDisplay, ""},
      {"primary only", [](MemoryStore& st) { st.SetDword("Displays", 1); }, kPrimaryDisplayOnly,
       ""},
      {"every display", [](MemoryStore& st) { st.SetDword("Displays", 0); }, kEveryDisplay, ""},
      {"out of range", [](MemoryStore& st) { st.SetDword("Displays", 2); }, kEveryDisplay, ""},
      {"negative", [](MemoryStore& st) { st.SetDword("Displays", 0xFFFFFFFFu); }, kEveryDisplay,
       ""},
      {"a text", [](MemoryStore& st) { st.SetText("Displays", "1"); }, kEveryDisplay, ""},
      {"too long", [](MemoryStore& st) { st.SetText("Displays", "primary"); }, kEveryDisplay,
       ""},
      {"after a failing Color",
       [](MemoryStore& st) {
         st.values.erase("Color");
         st.SetDword("Displays", 1);
       },
       kPrimaryDisplayOnly, "Failed to get data for 'Color'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore st;
    StoreSix(st, 70, 2, 9, 10, 5, 0);
    c.store(st);
    const MemoryStore before = st;
    SaverSettings s{1, 1, 1, 1, 1, true, 1 - c.displays};
    const SettingsOutcome out = LoadSettings(s, st);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(s.Displays, c.displays);
    if (out.ok) ExpectSettings(s, 70, 2, 9, 10, 5, false);
    EXPECT_TRUE(st.writes.empty());
    EXPECT_TRUE(st.values == before.values) << "the key changed";
    ExpectKeyClosed(st);
  }
}

// A first run writes the six as it always did; Displays is read as stored,
// or takes its default when nothing is there.
TEST(Displays, FirstRunWritesOnlyTheSix) {
  {
    MemoryStore st;
    SaverSettings s;
    s.Displays = kPrimaryDisplayOnly;
    EXPECT_TRUE(LoadSettings(s, st).ok);
    EXPECT_EQ(st.writes, kWriteOrder);
    EXPECT_EQ(s.Displays, kEveryDisplay);
    EXPECT_FALSE(st.Has("Displays"));
  }
  {
    MemoryStore st;
    StoreSix(st, 0, 0, 0, 0, 0, 0);
    st.SetDword("Displays", 1);
    SaverSettings s;
    EXPECT_TRUE(LoadSettings(s, st).ok);
    EXPECT_EQ(st.writes, kWriteOrder);
    ExpectSettings(s, 50, 4, 1, 18, 3, true);
    EXPECT_EQ(s.Displays, kPrimaryDisplayOnly);
  }
}

TEST(Displays, RoundTripsAndAFailedWriteIsTold) {
  for (const std::int32_t displays : {kPrimaryDisplayOnly, kEveryDisplay}) {
    MemoryStore st;
    const SaverSettings saved{30, 5, 7, 12, 6, false, displays};
    ASSERT_TRUE(SaveSettings(saved, st).ok);
    SaverSettings loaded;
    ASSERT_TRUE(LoadSettings(loaded, st).ok);
    EXPECT_EQ(loaded.Displays, displays);
    ExpectSettings(loaded, 30, 5, 7, 12, 6, false);
  }
  MemoryStore st;
  st.failingWrites = {"Displays"};
  const SettingsOutcome out = SaveSettings({50, 4, 7, 18, 3, true, 1}, st);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "Failed to set data for 'Displays'");
  EXPECT_EQ(out.failedField, kFieldDisplays);
  EXPECT_EQ(st.writes, kWriteOrder);
  ExpectKeyClosed(st);
}

// The shells' recovery after a failed load: the failing field and those after
// it take their defaults; what was read before it stays.
TEST(ApplyDefaultsFrom, FillsTheFieldsFromTheFailureOn) {
  MemoryStore st;
  StoreSix(st, 77, 8, 22, 5, 9, 0);
  st.values.erase("Detail");
  SaverSettings s;
  const SettingsOutcome out = LoadSettings(s, st);
  ASSERT_FALSE(out.ok);
  ApplyDefaultsFrom(s, out.failedField);
  ExpectSettings(s, 77, 8, 22, 18, 3, true);

  SaverSettings all{1, 2, 3, 4, 5, false, kPrimaryDisplayOnly};
  ApplyDefaultsFrom(all, kFieldSpeed);
  ExpectSettings(all, 50, 4, 1, 18, 3, true);
  EXPECT_EQ(all.Displays, kPrimaryDisplayOnly) << "read on its own, it keeps what it read";
}

}  // namespace
}  // namespace velorin
