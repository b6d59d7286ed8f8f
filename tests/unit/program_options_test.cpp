// The command lines of velorin (X11) and velorin-render, each read through
// its own rows: what they store, the words of every kind of refusal, and the
// usage printed from the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/render_options.h"
#include "platform/x11/options.h"

namespace velorin {
namespace {

using Args = std::vector<std::string>;

// Joins the arguments into one label for failure messages. The brackets keep the boundaries
// visible: {"--dump", ""} becomes [--dump][], so an empty argument still shows. An empty command
// line gives an empty label.
std::string Shown(const Args& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "]";
  return s;
}

TEST(X11Options, StoresWhatTheCommandLineSays) {
  // The list mixes one and two dashes, and values given after "=" with values given as the next
  // argument. --fps stands directly before -threads=64, so a flag that swallowed its neighbour
  // would lose the thread count.
  const x11::ParseResult r = x11::ParseOptions(
      {"--speed", "0", "--effects=10", "-fractal", "30", "--no-random", "--detail", "3", "--fps",
       "-threads=64", "--color", "1", "-displays", "primary"});
  // The checks below mean something only after a successful parse, so a refusal ends the test here
  // and prints its text.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.settings.Displays, kPrimaryDisplayOnly);
  // When an option is repeated, the last one wins: "primary" is read first and then replaced by
  // "all".
  EXPECT_EQ(x11::ParseOptions({"--displays=primary", "--displays=all"}).options.settings.Displays,
            kEveryDisplay);
  EXPECT_EQ(x11::ParseOptions({}).options.settings.Displays, kEveryDisplay);
  // 0 is the lowest speed accepted and must be stored as a real value, not taken as "not given",
  // which would leave the default of 50. Pattern 30 and 64 threads below are likewise the top of
  // their ranges.
  EXPECT_EQ(r.options.settings.Speed, 0);
  // --effects is stored in Bright and --fractal in Algoritm, so a renamed option or field has to
  // keep these pairs.
  EXPECT_EQ(r.options.settings.Bright, 10);
  EXPECT_EQ(r.options.settings.Algoritm, 30);
  // Random choice is on by default, so only a working --no-random can make this false.
  EXPECT_FALSE(r.options.settings.Rands);
  EXPECT_EQ(r.options.settings.Detail, 3);
  EXPECT_EQ(r.options.settings.Color, 1);
  EXPECT_TRUE(r.options.fps);
  EXPECT_EQ(r.options.threads, 64);
  EXPECT_EQ(r.options.target, x11::Target::OwnWindow);
  EXPECT_FALSE(r.options.help);
}

TEST(X11Options, WhereToDraw) {
  // --window-id overrides an earlier --root, as the last row shows, while --fullscreen with either
  // of them is refused in RefusalsSayWhatIsWrong. The target therefore can't be changed to a plain
  // "last option wins" rule.
  const struct {
    Args args;
    x11::Target target;
  } cases[] = {
      {{}, x11::Target::OwnWindow},
      {{"--fullscreen"}, x11::Target::FullScreen},
      {{"-root"}, x11::Target::Root},
      {{"--window-id", "0x1a00003"}, x11::Target::WindowId},
      // XScreenSaver's dialog previews with --window-id after --root.
      {{"--root", "-window-id", "27262979"}, x11::Target::WindowId},
  };
  for (const auto& c : cases) {
    const x11::ParseResult r = x11::ParseOptions(c.args);
    ASSERT_TRUE(r.ok) << Shown(c.args) << ": " << r.error;
    EXPECT_EQ(r.options.target, c.target) << Shown(c.args);
  }
  // The loop compares only the kind of target, so the id itself is checked here. 0x1a00003 is
  // 27262979 in decimal, the id used in the last row.
  EXPECT_EQ(x11::ParseOptions({"--window-id=0x1a00003"}).options.windowId, 0x1a00003ul);
}

TEST(X11Options, PlatformChoice) {
  // Auto stands for no choice on the command line. The last row names both platforms and expects
  // the later one, so a repeat is not a conflict.
  const struct {
    Args args;
    x11::Platform platform;
  } cases[] = {
      {{}, x11::Platform::Auto},
      {{"--platform", "wayland"}, x11::Platform::Wayland},
      {{"-platform=x11"}, x11::Platform::X11},
      {{"--platform", "x11", "--platform", "wayland"}, x11::Platform::Wayland},
  };
  for (const auto& c : cases) {
    const x11::ParseResult r = x11::ParseOptions(c.args);
    ASSERT_TRUE(r.ok) << Shown(c.args) << ": " << r.error;
    EXPECT_EQ(r.options.platform, c.platform) << Shown(c.args);
  }
}

TEST(X11Options, HelpAndVersionInEverySpelling) {
  // --h counts as help here, but ParseRenderArgs refuses it, so the two parsers' spellings can't
  // be merged without changing one of these tests.
  for (const char* arg : {"--help", "-help", "-h", "--h"}) {
    const x11::ParseResult r = x11::ParseOptions({arg});
    EXPECT_TRUE(r.ok && r.options.help) << arg << ": " << r.error;
  }
  EXPECT_TRUE(x11::ParseOptions({"-version"}).options.version);
}

TEST(X11Options, RefusalsSayWhatIsWrong) {
  // Messages name the option with two dashes even if one was typed: -detail=0 is reported as
  // "--detail 0". Speed and fractal have separate texts for a non-number and for a number out of
  // range, while threads uses one text for both. An unknown option is quoted whole, with its "=3".
  // The --fullscreen conflicts put --fullscreen first whatever the order typed.
  const struct {
    Args args;
    const char* error;
  } cases[] = {
      {{"--speed", "abc"}, "--speed needs a whole number in 0..100, not 'abc'"},
      {{"--speed", "+5"}, "--speed needs a whole number in 0..100, not '+5'"},
      {{"--fractal", "31"}, "--fractal 31 is out of range (1..30)"},
      {{"-detail=0"}, "--detail 0 is out of range (1..20)"},
      {{"--fps", "--color"}, "--color needs a value (1..10)"},
      {{"--threads", "65"}, "--threads needs a whole number in 0..64, not '65'"},
      {{"--threads"}, "--threads needs a value (a whole number in 0..64)"},
      {{"--window-id", "0x40000000"},
       "--window-id needs a window id, hex 0x... or decimal, not '0x40000000'"},
      {{"--window-id"}, "--window-id needs a value (a window id, hex 0x... or decimal)"},
      {{"--random=1"}, "--random takes no value"},
      {{"--displays", "1"}, "--displays needs all or primary, not '1'"},
      {{"--displays=left"}, "--displays needs all or primary, not 'left'"},
      {{"--fps", "--displays"}, "--displays needs a value (all or primary)"},
      {{"--platform", "X11"}, "--platform needs wayland or x11, not 'X11'"},
      {{"--platform"}, "--platform needs a value (wayland or x11)"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--bogus=3"}, "unknown option '--bogus=3' (see --help)"},
      {{"--"}, "unknown option '--' (see --help)"},
      {{"--gl", "arrays"}, "unknown option '--gl' (see --help)"},
      {{"--speed", "5", "extra"}, "unexpected argument 'extra' (see --help)"},
      {{"-"}, "unexpected argument '-' (see --help)"},
      {{"--fullscreen", "--root"}, "--fullscreen cannot be combined with --root"},
      {{"--window-id", "0x10", "--fullscreen"}, "--fullscreen cannot be combined with --window-id"},
  };
  for (const auto& c : cases) {
    const x11::ParseResult r = x11::ParseOptions(c.args);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run shows all
    // the wrong messages.
    EXPECT_FALSE(r.ok) << Shown(c.args);
    EXPECT_EQ(r.error, c.error) << Shown(c.args);
  }
}

// The XML check reads the options under "Settings:": the settings and the
// flag's negation, nothing else.
TEST(X11Options, UsageListsEveryOptionUnderItsHeading) {
  const std::string usage = x11::UsageText();
  // The newlines on both sides match the heading only as a line of its own, not the same word
  // inside a description.
  const std::size_t settings = usage.find("\nSettings:\n");
  const std::size_t other = usage.find("\nOther:\n");
  // Both headings must be found before the block is cut: substr throws if its start is npos, and a
  // missing "Other:" would let the block run on to the end of the text.
  ASSERT_NE(settings, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  const std::string block = usage.substr(settings, other - settings);
  // Whole lines are compared, with padding and line end, so moving the description column breaks
  // them. "--displays all|primary" already reaches past that column, so its description goes on a
  // second line, indented by 21 spaces.
  for (const char* line : {"  --speed N          animation speed, 0..100 (default 50)\n",
                           "  --color N          colour mode, 1..10 (default 3)\n",
                           "  --random           pick the pattern at random at every start (default)\n",
                           "  --no-random        draw the pattern that --fractal names\n",
                           "  --displays all|primary\n"
                           "                     the field on every monitor, or on the primary only\n"}) {
    EXPECT_NE(block.find(line), std::string::npos) << line;
  }
  for (const char* elsewhere : {"--fullscreen", "--root", "--window-id", "--fps", "--threads",
                                "--help", "--version"}) {
    EXPECT_EQ(block.find(elsewhere), std::string::npos) << elsewhere;
    // The two spaces before and the one after look for the option's own row, so a mention inside
    // another description is less likely to satisfy the check.
    EXPECT_NE(usage.find(std::string("  ") + elsewhere + " "), std::string::npos) << elsewhere;
  }
  EXPECT_EQ(usage.find("--gl"), std::string::npos);
}

TEST(RenderOptions, StoresWhatTheCommandLineSays) {
  RenderOptions o;
  std::string error;
  // Several values sit on their limits to show that the bounds are inclusive: rates 0.1 and -0.1,
  // waves 2 and -2, phase -1, and zero frames. The seed is 2^64 - 1, which a signed 64-bit parse
  // could not hold.
  ASSERT_EQ(ParseRenderArgs({"--fractal", "7", "--size=300x200", "--grid", "5x9", "--seed",
                    "18446744073709551615", "--frames", "0", "--phases", "1,2,-1", "--rates",
                    "0.1,0,-0.1", "--waves", "2,-2", "--clear", "0,0.5,1,1", "--threads", "3",
                    "--viewport-bottom", "8", "--dump", "c.csv", "--out", "frames"},
                   o, error),
            ParseStatus::Run)
      << error;
  EXPECT_EQ(o.Settings.Algoritm, 7);
  EXPECT_EQ(o.ViewWidth, 300);
  EXPECT_EQ(o.ViewHeight, 200);
  // The Has flags tell a value that was given from one that was left out. The second parse below
  // checks the opposite case.
  EXPECT_TRUE(o.HasGrid);
  EXPECT_EQ(o.GridRows, 5);
  EXPECT_EQ(o.GridCols, 9);
  EXPECT_TRUE(o.HasSeed);
  EXPECT_EQ(o.Seed, UINT64_MAX);
  EXPECT_EQ(o.Frames, 0);
  EXPECT_TRUE(o.HasPhases && o.HasRates && o.HasWaves);
  EXPECT_EQ(o.Phases[2], -1.0L);
  // 0.1 has no exact binary form, so where long double is wider than double this equality fails if
  // the text is read as a double first. The 0.5 in Clear is exact in any precision.
  EXPECT_EQ(o.Rates[0], 0.1L);
  EXPECT_EQ(o.Waves[1], -2.0L);
  EXPECT_EQ(o.Clear[1], 0.5f);
  EXPECT_EQ(o.Threads, 3);
  EXPECT_EQ(o.ViewportBottom, 8);
  EXPECT_EQ(o.DumpPath, "c.csv");
  EXPECT_EQ(o.OutDir, "frames");

  // Fresh options keep the flags set by the first parse out of this check. --dump alone is enough
  // for Run, because one output suffices.
  RenderOptions plain;
  ASSERT_EQ(ParseRenderArgs({"--dump", "c.csv"}, plain, error), ParseStatus::Run);
  EXPECT_FALSE(plain.HasGrid || plain.HasSeed || plain.HasPhases || plain.HasRates ||
               plain.HasWaves);
}

// --help and --version answer at once, whatever follows; a bad argument
// before them is still an error.
TEST(RenderOptions, HelpAndVersion) {
  // Arguments are taken from left to right, so --bogus matters only when it comes before --help.
  // The --version row names no output and still succeeds, so the "nothing to write" check must not
  // run before that answer.
  const struct {
    Args args;
    ParseStatus status;
  } cases[] = {
      {{"--help"}, ParseStatus::Help},
      {{"-h", "--bogus"}, ParseStatus::Help},
      {{"--fractal", "3", "--version", "stray"}, ParseStatus::Version},
      {{"--bogus", "--help"}, ParseStatus::Error},
      {{"--h"}, ParseStatus::Error},
      {{"--help=1"}, ParseStatus::Error},
  };
  for (const auto& c : cases) {
    RenderOptions o;
    std::string error;
    EXPECT_EQ(ParseRenderArgs(c.args, o, error), c.status) << Shown(c.args) << ": " << error;
  }
}

TEST(RenderOptions, RefusalsSayWhatIsWrong) {
  // Unlike the X11 parser, this one cuts an unknown option at "=", so --bogus=1 is reported as
  // '--bogus', and it calls "--" an unexpected argument. In "--frames -1" the -1 is taken as the
  // value and then refused by range. The "nan" row matters because NaN compares false with both
  // bounds and could slip through a careless range test. The last row is valid in itself but names
  // no output.
  const struct {
    Args args;
    const char* error;
  } cases[] = {
      {{"--speed", "abc"}, "--speed must be an integer from 0 to 100 (got 'abc')"},
      {{"--detail=21"}, "--detail must be an integer from 1 to 20 (got '21')"},
      {{"--threads", "65"}, "--threads must be an integer from 0 to 64 (got '65')"},
      {{"--frames", "-1"}, "--frames must be an integer from 0 to 1000000 (got '-1')"},
      {{"--size", "640x"}, "--size must be WIDTHxHEIGHT in pixels, each from 1 to 8192 (got '640x')"},
      {{"--grid", "601x10"},
       "--grid must be ROWSxCOLS, the last row from 1 to 600 and the last column from 1 to 960 "
       "(got '601x10')"},
      {{"--seed", "-1"}, "--seed must be an integer from 0 to 18446744073709551615 (got '-1')"},
      {{"--phases", "1,2,9"}, "--phases must be three numbers a,b,c from -1 to 8 (got '1,2,9')"},
      {{"--rates", "0,0"}, "--rates must be three numbers ra,rb,rc from -0.1 to 0.1 (got '0,0')"},
      {{"--waves", "nan,0"}, "--waves must be two numbers wa,wb from -2 to 2 (got 'nan,0')"},
      {{"--clear", "2,0,0,0"}, "--clear must be four numbers r,g,b,a from 0 to 1 (got '2,0,0,0')"},
      {{"--out="}, "--out needs a path"},
      {{"--dump", ""}, "--dump needs a path"},
      {{"--seed"}, "--seed needs a value (see --help)"},
      {{"--bogus=1"}, "unknown option '--bogus' (see --help)"},
      {{"--random"}, "unknown option '--random' (see --help)"},
      {{"--displays", "all"}, "unknown option '--displays' (see --help)"},
      {{"--gl", "arrays"}, "unknown option '--gl' (see --help)"},
      {{"--version=2"}, "unknown option '--version' (see --help)"},
      {{"stray"}, "unexpected argument 'stray' (see --help)"},
      {{"-x"}, "unexpected argument '-x' (see --help)"},
      {{"--"}, "unexpected argument '--' (see --help)"},
      {{"--fractal", "3"}, "nothing to write: give --out DIR for PNG frames and/or --dump FILE.csv"},
  };
  for (const auto& c : cases) {
    // New options and a new error text for each row keep one refusal from affecting the next.
    RenderOptions o;
    std::string error;
    EXPECT_EQ(ParseRenderArgs(c.args, o, error), ParseStatus::Error) << Shown(c.args);
    EXPECT_EQ(error, c.error) << Shown(c.args);
  }
}

// A refused value leaves the options the caller passed as they were.
TEST(RenderOptions, AnErrorLeavesTheOptionsAlone) {
  RenderOptions o;
  // 77 differs from the 3 on the command line, so an early store would show.
  o.Frames = 77;
  std::string error;
  // Two good values come before the bad size, whose zeros are below the minimum of 1. A parser
  // writing straight into the caller's options would already have stored 3 and "c.csv" by then.
  ASSERT_EQ(ParseRenderArgs({"--frames", "3", "--dump", "c.csv", "--size", "0x0"}, o, error),
            ParseStatus::Error);
  EXPECT_EQ(o.Frames, 77);
  EXPECT_EQ(o.DumpPath, "");
}

TEST(RenderOptions, UsageListsEveryOption) {
  const std::string usage = RenderUsage();
  // Neighbouring literals without a comma form one expected text, as in the two-line --size entry.
  // For --viewport-bottom and --threads only the first line is checked, so their later lines may
  // be reworded freely.
  for (const char* line :
       {"  --detail N            grid density, 1..20 (default 18)\n",
        "  --size WxH            picture size in pixels, 1..8192 each (default 640x480);\n"
        "                        the grid is sized from it as the full-screen saver does\n",
        "  --viewport-bottom N   lower edge of the picture, in pixels above the image's\n",
        "  --threads N           threads for generation and frames, 0..64 (default 0:\n",
        "  --help                show this help and exit\n",
        "  --version             show the version and exit\n"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
  // --random and --fps belong to the X11 command line only, and --gl to neither. The search is for
  // a bare substring, so a longer option that starts with one of these, or a mention in a
  // description, would fail too.
  for (const char* absent : {"--random", "--gl", "--fps"}) {
    EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
}  // namespace velorin
