// The command-line rules: the mode letter of the first argument and
// StrToIntOrZero for window handles.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace velorin {
namespace {

// The first character is never checked, so "xc" opens the settings just as "/c" does, and whatever
// follows the second is ignored, as in "/c:590". An argument shorter than two characters has no
// letter and gives 0.
TEST(ModeLetter, SecondCharacterUpperCased) {
  const struct {
    std::string arg;
    // Only a to z change case. The rows with '`' and '{', the neighbours of that range in ASCII,
    // and the byte 0xE7 must come back as they went in.
    char letter;
    SaverMode mode;
  } cases[] = {
      {"/s", 'S', SaverMode::FullScreen},     {"/S", 'S', SaverMode::FullScreen},
      {"-s", 'S', SaverMode::FullScreen},     {"/saver", 'S', SaverMode::FullScreen},
      {"/c", 'C', SaverMode::Settings},       {"/C", 'C', SaverMode::Settings},
      {"/c:590", 'C', SaverMode::Settings},   {"xc", 'C', SaverMode::Settings},
      {"/p", 'P', SaverMode::Preview},        {"-P", 'P', SaverMode::Preview},
      {"/a", 'A', SaverMode::Password},       {"/A", 'A', SaverMode::Password},
      {"/x", 'X', SaverMode::FullScreen},     {"//c", '/', SaverMode::FullScreen},
      {"c", 0, SaverMode::FullScreen},        {"", 0, SaverMode::FullScreen},
      {"/1", '1', SaverMode::FullScreen},     {"/\xe7", '\xe7', SaverMode::FullScreen},
      {"/{", '{', SaverMode::FullScreen},     {"/`", '`', SaverMode::FullScreen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModeLetter(c.arg), c.letter) << "'" << c.arg << "'";
    // Chained on the letter just computed, so 0 and unknown letters must also map to a mode, and
    // that mode is FullScreen.
    EXPECT_EQ(ModeFromLetter(ModeLetter(c.arg)), c.mode) << "'" << c.arg << "'";
  }
}

// Configure runs a saver with no argument: that, and an empty first
// argument, open the settings; everything else goes by the letter.
TEST(ModeOfCommandLine, NoArgumentOrAnEmptyOneOpensTheSettings) {
  // Only the first argument decides: {"", "/s"} still opens the settings and {"s", "/c"} still
  // runs full screen.
  const struct {
    std::vector<std::string> args;
    SaverMode mode;
  } cases[] = {
      {{}, SaverMode::Settings},
      {{""}, SaverMode::Settings},
      {{"", "/s"}, SaverMode::Settings},
      {{"/s"}, SaverMode::FullScreen},
      {{"/x"}, SaverMode::FullScreen},
      {{"c"}, SaverMode::FullScreen},
      {{"s", "/c"}, SaverMode::FullScreen},
      {{"/c"}, SaverMode::Settings},
      {{"/p", "590"}, SaverMode::Preview},
      {{"/a", "590"}, SaverMode::Password},
  };
  for (const auto& c : cases) {
    // Quoting each argument lets a failure tell an empty list from a list holding one empty
    // string.
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    EXPECT_EQ(ModeOfCommandLine(c.args), c.mode) << shown;
  }
}

// Spaces may lead, and a sign may precede decimal digits. The hex prefixes are $, x and 0x, so
// $24E is 2*256 + 4*16 + 14 = 590.
TEST(StrToIntOrZero, AcceptedForms) {
  const struct {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"590", 590},
      {" 42", 42},
      {"   7", 7},
      {"-7", -7},
      {"+7", 7},
      {"0", 0},
      {"-0", 0},
      {"000590", 590},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"$24E", 590},
      {"0x24e", 590},
      {"0X24E", 590},
      {"x24e", 590},
      {"X24E", 590},
      {"$aBc", 0xABC},
      {" $10", 16},
      {"$7FFFFFFF", INT_MAX},
      {"$FFFFFFFF", -1},        // eight digits: the 32-bit pattern
      {"0x80000000", INT_MIN},
      {"$00000001", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntOrZero(c.text), c.value) << "'" << c.text << "'";
}

// Zero is also the result for a valid "0", so the return value alone can't reveal bad text.
// Decimal 2147483648 is refused although 0x80000000 is accepted, and a ninth hex digit, a sign
// beside a hex prefix, a leading tab or a trailing space also gives 0.
TEST(StrToIntOrZero, EverythingElseIsZero) {
  const std::string cases[] = {
      "",            "   ",       "12ab",       "ab",          "2147483648", "-2147483649",
      "99999999999", "+",         "-",          "+-5",         "--5",        "5 ",
      "5-",          "1.5",       "1e3",        "$",           "0x",         "x",
      "$123456789",  "$-5",       "-$5",        "-0x5",        "0x5g",       "$ 5",
      "\t5",         "0xx5",      "$$5",        "12 34",
  };
  for (const auto& t : cases) EXPECT_EQ(StrToIntOrZero(t), 0) << "'" << t << "'";
}

}  // namespace
}  // namespace velorin
