// The options table both Linux programs build their command lines from: the
// whole-number rule, the rows made from the settings table, and the usage
// lines printed from rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/options_table.h"
#include "settings/settings_table.h"

namespace velorin {
namespace {

// Follows an option from its text to the stored value and on to the usage: the strict number
// parsers, the rows built over a SaverSettings or plain variables, the lookups by name and letter,
// and the printed lines. A row writes to the variable it was made with, so the tests call take and
// then read that variable, which has to outlive the table. Refused text must leave the target as
// it was, and most checks set a telltale value first to prove it.
TEST(ParseInteger, StrictDecimalWithinTheType) {
  const struct {
    std::string text;
    bool ok;
    std::int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-7", true, -7},
      {"-0", true, 0},
      {"007", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"1.5", false, 0},
      {"7x", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
      {"--5", false, 0},
  };
  for (const auto& c : cases) {
    // No case expects 12345, so a parser that wrote 0 or a partial number before refusing would be
    // caught.
    std::int64_t v = 12345;
    EXPECT_EQ(ParseInteger(c.text, v), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : 12345) << "'" << c.text << "'";
  }
}

// Stricter about signs than ParseInteger: "-0" is refused here but gives 0 there. One past the
// top, 18446744073709551616, must be refused and not wrap round to 0.
TEST(ParseUnsigned, DigitsOnlyUpToTheTopOf64Bits) {
  const struct {
    std::string text;
    bool ok;
    std::uint64_t value;
  } cases[] = {
      {"0", true, 0},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"-1", false, 0},
      {"-0", false, 0},
      {"+1", false, 0},
      {"", false, 0},
      {"12a", false, 0},
  };
  for (const auto& c : cases) {
    std::uint64_t v = 99;
    EXPECT_EQ(ParseUnsigned(c.text, v), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : 99u) << "'" << c.text << "'";
  }
}

// Every number setting has a row of the same option and range; its ends are
// taken, one past them is out of range, and a refused value stores nothing.
TEST(SettingRows, FollowTheSettingsTable) {
  SaverSettings s = DefaultSettings();
  OptionTable rows;
  // The last argument decides whether the flag and the choice get rows; false leaves just the
  // numbers.
  AddSettingRows(rows, s, false);
  for (const SettingSpec& entry : kSettingsTable) {
    SCOPED_TRACE(entry.option);
    const OptionRow* row = FindOption(rows, entry.option);
    // The skip is needed as well as the check: the rest of the loop goes through entry.number and
    // the range, which suit number settings.
    if (entry.IsFlag() || entry.IsChoice()) {
      EXPECT_EQ(row, nullptr) << "a saver's own settings are left out unless asked for";
      continue;
    }
    ASSERT_NE(row, nullptr);
    // Compares addresses: the row must point at the entry in kSettingsTable itself, not at a copy.
    EXPECT_EQ(row->setting, &entry);
    EXPECT_TRUE(row->isInteger);
    EXPECT_EQ(row->low, entry.low);
    EXPECT_EQ(row->high, entry.high);
    EXPECT_EQ(row->valueHint, "N");
    EXPECT_EQ(row->help, std::string(entry.help) + ", " + std::to_string(entry.low) + ".." +
                             std::to_string(entry.high) + " (default " +
                             std::to_string(entry.defaultValue) + ")");

    // High is taken before low so that each store shows as a change. The field then holds low
    // while the refused texts are tried, and the last check of the loop finds it still there.
    EXPECT_EQ(row->take(std::to_string(entry.high)), Fault::None);
    EXPECT_EQ(s.*entry.number, entry.high);
    EXPECT_EQ(row->take(std::to_string(entry.low)), Fault::None);
    EXPECT_EQ(s.*entry.number, entry.low);
    EXPECT_EQ(row->take(std::to_string(entry.low - 1)), Fault::OutOfRange);
    EXPECT_EQ(row->take(std::to_string(entry.high + 1)), Fault::OutOfRange);
    EXPECT_EQ(row->take("abc"), Fault::Malformed);
    EXPECT_EQ(row->take(""), Fault::Malformed);
    EXPECT_EQ(s.*entry.number, entry.low);
  }
}

TEST(SettingRows, TheFlagIsAPairOfSwitches) {
  SaverSettings s = DefaultSettings();
  OptionTable rows;
  AddSettingRows(rows, s, true);
  const OptionRow* on = FindOption(rows, "random");
  const OptionRow* off = FindOption(rows, "no-random");
  ASSERT_NE(on, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(on->IsSwitch());
  EXPECT_TRUE(off->IsSwitch());
  EXPECT_EQ(off->help, "draw the pattern that --fractal names");
  // Both switches write the one Rands field, so the later one wins. A switch has no value, hence
  // the empty text.
  off->take("");
  EXPECT_FALSE(s.Rands);
  on->take("");
  EXPECT_TRUE(s.Rands);
  // The table's order: the numbers, the pair, the choice.
  ASSERT_EQ(rows.size(), 8u);
  // The size is asserted first because these indexes would run past the end of a shorter table.
  EXPECT_EQ(rows[0].name, "speed");
  EXPECT_EQ(rows[4].name, "color");
  EXPECT_EQ(rows[5].name, "random");
  EXPECT_EQ(rows[6].name, "no-random");
  EXPECT_EQ(rows[7].name, "displays");
}

// Displays takes one of its words; anything else (its numbers included)
// leaves the setting as it was.
TEST(SettingRows, TheChoiceTakesItsWords) {
  SaverSettings s = DefaultSettings();
  OptionTable rows;
  AddSettingRows(rows, s, true);
  const OptionRow* row = FindOption(rows, "displays");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->setting, &SpecOf(kFieldDisplays));
  EXPECT_EQ(row->valueHint, "all|primary");
  EXPECT_EQ(row->wants, "all or primary");
  EXPECT_FALSE(row->isInteger);
  EXPECT_NE(row->help.find("(default all)"), std::string::npos) << row->help;
  // Stored before the bad words because it is not the default: a refusal that reset the setting to
  // all would show.
  EXPECT_EQ(row->take("primary"), Fault::None);
  EXPECT_EQ(s.Displays, kPrimaryDisplayOnly);
  // The match is exact, with no trimming and no folding of case, so "primary " and "Primary" both
  // fail.
  for (const char* bad : {"", "1", "0", "Primary", "primary ", "both"}) {
    EXPECT_EQ(row->take(bad), Fault::Malformed) << "'" << bad << "'";
    EXPECT_EQ(s.Displays, kPrimaryDisplayOnly);
  }
  EXPECT_EQ(row->take("all"), Fault::None);
  EXPECT_EQ(s.Displays, kEveryDisplay);
}

TEST(SharedRows, ThreadsHelpAndVersion) {
  // Starts at 5, which is neither end of the 0..64 range, so taking 64 and then 0 must each change
  // it.
  std::int32_t threads = 5;
  bool help = false, version = false;
  const OptionTable rows = {ThreadsRow(threads), HelpRow(help), VersionRow(version)};
  const OptionRow* t = FindOption(rows, "threads");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->take("64"), Fault::None);
  EXPECT_EQ(threads, 64);
  EXPECT_EQ(t->take("0"), Fault::None);
  EXPECT_EQ(threads, 0);
  EXPECT_EQ(t->take("65"), Fault::OutOfRange);
  EXPECT_EQ(t->take("-1"), Fault::OutOfRange);
  EXPECT_EQ(threads, 0);

  // The letter and the long name must lead to the same row, compared by address. The version row
  // answers to its long name only.
  EXPECT_EQ(FindShortOption(rows, 'h'), FindOption(rows, "help"));
  EXPECT_EQ(FindShortOption(rows, 'v'), nullptr);
  FindOption(rows, "help")->take("");
  FindOption(rows, "version")->take("");
  EXPECT_TRUE(help);
  EXPECT_TRUE(version);
}

// Text rows are lines of the usage only: no name finds them, "" included
// (the name a bare "--" gives).
TEST(FindOption, NeverFindsTextRows) {
  bool fps = false;
  // None of these rows is given a letter, so the search for letter 0 below must not take a missing
  // letter for a match.
  const OptionTable rows = {TextRow("Other:"), TextRow(""), SwitchRow("fps", "rate", fps)};
  EXPECT_EQ(FindOption(rows, ""), nullptr);
  EXPECT_EQ(FindOption(rows, "Other:"), nullptr);
  EXPECT_EQ(FindShortOption(rows, 0), nullptr);
  // The result points into the table itself, so it is good only while the table stays in place.
  // Names match whole: "fp" does not stand for "fps".
  EXPECT_EQ(FindOption(rows, "fps"), &rows[2]);
  EXPECT_EQ(FindOption(rows, "fp"), nullptr);
}

TEST(UsageLines, HelpInOneColumnContinuedUnderIt) {
  bool flag = false;
  std::int32_t n = 0;
  const OptionTable rows = {
      TextRow("Heading:"),
      SwitchRow("go", "start", flag),
      IntegerRow("count", "N", "how many,\nat most 9", 0, 9, n),
      IntegerRow("a-long-name", "VALUE", "wider than the column", 0, 9, n),
      TextRow(""),
  };
  // The help starts at column 14: "  --go" is 6 characters and gets 8 spaces, "  --count N" is 11
  // and gets 3. "  --a-long-name VALUE" is 21, past the column, so its help drops to the next line
  // behind 14 spaces, as does text after a newline in the help. Text rows print as they are, an
  // empty one as a blank line.
  EXPECT_EQ(UsageLines(rows, 14),
            "Heading:\n"
            "  --go        start\n"
            "  --count N   how many,\n"
            "              at most 9\n"
            "  --a-long-name VALUE\n"
            "              wider than the column\n"
            "\n");
}

}  // namespace
}  // namespace velorin
