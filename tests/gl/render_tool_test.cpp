// velorin-render as a user runs it: its PNG frames, its cell dumps and its
// answers to bad arguments, checked against the heart's own computation.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "gl_test_support.h"
#include "platform/headless/offscreen_gl.h"
#include "reference/frame.h"
#include "reference/gl_frame.h"
#include "gl/gl_scene.h"
#include "settings/grid_sizing.h"
#include "surface/generator.h"

namespace velorin {
namespace {

using testing::ReadFile;
using testing::ReadPng;
using testing::RgbImage;
using testing::RunRenderer;
using testing::SplitLines;
using testing::TempDir;

// --- Dump lines ---------------------------------------------------------------

struct DumpRow {
  long row = -1, col = -1;
  long double v[10] = {};
};

bool ParseDumpLine(const std::string& line, DumpRow& out) {
  const char* p = line.c_str();
  char* end = nullptr;
  out.row = std::strtol(p, &end, 10);
  if (*end != ',') return false;
  out.col = std::strtol(end + 1, &end, 10);
  for (long double& v : out.v) {
    if (*end != ',') return false;
    v = std::strtold(end + 1, &end);
  }
  return *end == '\0';
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

const char* const kDumpColumns[10] = {"x",         "y",   "jitter", "pattern_a", "pattern_b",
                                      "pattern_c", "red", "green",  "blue",      "z"};

// --- Pinned dumps -------------------------------------------------------------

// Dumps made by an earlier build (tests/gl/pinned), before the grid, the
// state and the start-up moved. The cases cover a pattern reading the waves,
// both live patterns, a size rule and an explicit grid, explicit phases and
// rates, and several colour and relief modes. To re-pin after a deliberate
// change, write each case's dump over its file.
struct PinnedCase {
  const char* file;
  const char* args;
};

const PinnedCase kPinnedCases[] = {
    {"pattern21-waves.csv",
     "--grid 9x13 --fractal 21 --color 5 --effects 1 --seed 7 --frames 3 --waves 0.5,-0.5"},
    {"live-pattern4-phases-rates.csv",
     "--size 152x112 --fractal 4 --color 10 --effects 8 --seed 9 --frames 4 --phases 1,2,3 "
     "--rates 0.01,-0.01,0.02"},
    {"pattern26-full-speed.csv",
     "--grid 20x30 --fractal 26 --color 3 --effects 4 --speed 100 --seed 1 --frames 5"},
    {"size-rule-1440x900.csv",
     "--size 1440x900 --detail 15 --fractal 1 --color 7 --effects 2 --seed 5 --frames 2"},
    {"live-pattern2.csv", "--grid 12x17 --fractal 2 --color 9 --effects 10 --seed 3 --frames 6"},
};

// The values are compared within a tolerance, not digit for digit. The core
// calls fsin, fcos and fyl2x directly, and these microcoded instructions give
// other last bits on one maker's processors than on another's for some
// arguments. The values are 80-bit, so a few units in the last place of a
// double leave room for that and still catch any real change. With every
// sine, cosine and logarithm of these five runs moved by one unit in its
// 80-bit last place (all up, all down, or each way by the argument), no value
// moved by more than 3.3e-18, which is 0.07 double units relative where the
// relative bound rules; the worst used 2.5% of the tolerance. Values near
// zero come from cancellation and keep only an absolute error, hence the
// floor. A wave moved by 1e-12 exceeds the tolerance up to 1e5-fold; another
// frame, seed or mode, up to 1e14- to 1e16-fold.
constexpr long double kPinRelative = 4 * DBL_EPSILON;
constexpr long double kPinFloor = 1e-16L;  // below half a double unit at 1

struct PinComparison {
  std::string shape;               // a header, line count, unreadable line or row/col mismatch
  long beyond = 0;                 // values outside the tolerance
  std::vector<std::string> first;  // the first few of them, for the failure message

  bool Same() const { return shape.empty() && beyond == 0; }
  std::string Report() const {
    std::string r = shape.empty() ? "" : shape + "\n";
    if (beyond) r += "values beyond the tolerance: " + std::to_string(beyond) + "; the first:\n";
    for (const std::string& line : first) r += "  " + line + "\n";
    return r;
  }
};

PinComparison CompareWithPin(const std::string& got, const std::string& pinned,
                             const std::string& file) {
  PinComparison c;
  const std::vector<std::string> g = SplitLines(got), p = SplitLines(pinned);
  if (g.empty() || p.empty() || g[0] != p[0]) {
    c.shape = file + ": header " + (g.empty() ? "(none)" : g[0]) + ", pinned " +
              (p.empty() ? "(none)" : p[0]);
    return c;
  }
  if (g.size() != p.size()) {
    c.shape = file + ": " + std::to_string(g.size()) + " lines, pinned " + std::to_string(p.size());
    return c;
  }
  for (std::size_t k = 1; k < p.size(); ++k) {
    DumpRow a, b;
    if (!ParseDumpLine(g[k], a) || !ParseDumpLine(p[k], b) || a.row != b.row || a.col != b.col) {
      c.shape = file + " line " + std::to_string(k + 1) + ": " + g[k] + "\n  pinned: " + p[k];
      return c;
    }
    for (int v = 0; v < 10; ++v) {
      const long double diff = std::fabs(a.v[v] - b.v[v]);
      const long double tol = std::max(kPinRelative * std::fabs(b.v[v]), kPinFloor);
      if (diff <= tol) continue;  // a NaN on either side is beyond
      if (++c.beyond <= 5) {
        char buf[320];
        std::snprintf(buf, sizeof buf,
                      "%s line %zu (row %ld, col %ld) %s: %.21Lg, pinned %.21Lg, differ by %.3Lg "
                      "> %.3Lg",
                      file.c_str(), k + 1, b.row, b.col, kDumpColumns[v], a.v[v], b.v[v], diff,
                      tol);
        c.first.push_back(buf);
      }
    }
  }
  return c;
}

std::string PinnedFile(const std::string& file) {
  return ReadFile(std::string(VELORIN_PINNED_DIR) + "/" + file);
}

std::string DumpOf(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> withDump = args;
  withDump.insert(withDump.end(), {"--dump", dir / "cells.csv"});
  testing::fs::remove(dir / "cells.csv");  // no earlier run's dump is read by mistake
  const auto run = RunRenderer(withDump, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadFile(dir / "cells.csv");
}

TEST(RenderToolDump, MatchesThePinnedDumps) {
  TempDir dir;
  for (const PinnedCase& pin : kPinnedCases) {
    SCOPED_TRACE(pin.args);
    const std::string pinned = PinnedFile(pin.file);
    ASSERT_FALSE(pinned.empty()) << "no pinned dump " << VELORIN_PINNED_DIR << "/" << pin.file;
    const PinComparison c = CompareWithPin(DumpOf(Words(pin.args), dir), pinned, pin.file);
    EXPECT_TRUE(c.Same()) << c.Report();
  }
}

// The tolerance is no blanket: a run that differs from a pinned case in one
// setting, by one frame, or by a wave moved 1e-12 is told apart from its pin.
TEST(RenderToolDump, PinToleranceRejectsRealChanges) {
  const struct {
    const char* change;
    int pin;  // index into kPinnedCases
    const char* option;
    const char* value;
  } cases[] = {
      {"one more frame", 0, "--frames", "4"},
      {"a wave moved by 1e-12", 0, "--waves", "0.5,-0.500000000001"},
      {"another seed", 2, "--seed", "2"},
      {"another colour mode", 4, "--color", "8"},
      {"another relief mode (heights only)", 4, "--effects", "9"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const PinnedCase& pin = kPinnedCases[c.pin];
    std::vector<std::string> args = Words(pin.args);
    const auto option = std::find(args.begin(), args.end(), c.option);
    ASSERT_NE(option, args.end());
    *(option + 1) = c.value;
    const PinComparison cmp = CompareWithPin(DumpOf(args, dir), PinnedFile(pin.file), pin.file);
    EXPECT_EQ(cmp.shape, "");
    EXPECT_GT(cmp.beyond, 0);
  }
}

// What the comparison lets through and what it does not, on edits of one
// line of a pinned dump: a last-bit move passes; a larger move, and any
// change of shape or of a row or column number, fail.
TEST(RenderToolDump, PinComparisonAllowsLastBitsOnly) {
  const std::string pinned = PinnedFile("live-pattern2.csv");
  const std::vector<std::string> lines = SplitLines(pinned);
  // The line edited: the first whose z is well away from zero, so that the
  // relative bound rules.
  std::size_t line = 1;
  DumpRow row;
  while (line < lines.size() && ParseDumpLine(lines[line], row) && row.v[9] < 0.1L) ++line;
  ASSERT_LT(line, lines.size());

  auto text = [&](std::size_t k, const std::string& replacement) {
    std::string t;
    for (std::size_t n = 0; n < lines.size(); ++n) t += (n == k ? replacement : lines[n]) + "\n";
    return t;
  };
  auto edited = [&](long col, long double z) {
    char buf[1024];
    int n = std::snprintf(buf, sizeof buf, "%ld,%ld", row.row, col);
    for (int v = 0; v < 10; ++v)
      n += std::snprintf(buf + n, sizeof buf - n, ",%.21Lg", v == 9 ? z : row.v[v]);
    return text(line, buf);
  };
  long double lastBits = row.v[9];
  for (int n = 0; n < 16; ++n) lastBits = std::nextafter(lastBits, 1.0L);

  const struct {
    const char* edit;
    std::string text;
    bool same;
    long beyond;
  } cases[] = {
      {"z 16 units of its 80-bit last place up", edited(row.col, lastBits), true, 0},
      {"z 1e-14 relative up", edited(row.col, row.v[9] * (1 + 1e-14L)), false, 1},
      {"a column number changed", edited(row.col + 1, row.v[9]), false, 0},
      {"header renamed", text(0, "row,col,x,y,jitter,a,b,c,red,green,blue,z"), false, 0},
      {"last line missing", pinned.substr(0, pinned.rfind('\n', pinned.size() - 2) + 1), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    ASSERT_NE(c.text, pinned);
    const PinComparison cmp = CompareWithPin(c.text, pinned, "live-pattern2.csv");
    EXPECT_EQ(cmp.Same(), c.same) << cmp.Report();
    EXPECT_EQ(cmp.beyond, c.beyond) << cmp.Report();
  }
}

// --- PNG frames -------------------------------------------------------------

TEST(RenderToolPng, SameSeedAndSettingsGiveTheSameBytes) {
  TempDir dir;
  const std::vector<std::string> args = {"--size", "160x120", "--fractal", "7", "--color", "6",
                                         "--seed", "11",      "--frames",  "2"};
  auto withOut = [&](const std::string& out, std::vector<std::string> a) {
    a.insert(a.end(), {"--out", dir / out});
    return a;
  };
  ASSERT_EQ(RunRenderer(withOut("a", args), dir).status, 0);
  ASSERT_EQ(RunRenderer(withOut("b", args), dir).status, 0);
  std::vector<std::string> otherSeed = args;
  otherSeed[7] = "12";
  ASSERT_EQ(RunRenderer(withOut("c", otherSeed), dir).status, 0);

  for (const char* frame : {"/frame-0001.png", "/frame-0002.png"}) {
    const std::string a = ReadFile(dir / (std::string("a") + frame));
    ASSERT_GT(a.size(), 1000u) << frame;
    EXPECT_TRUE(a == ReadFile(dir / (std::string("b") + frame))) << frame;
  }
  EXPECT_FALSE(ReadFile(dir / "a/frame-0001.png") == ReadFile(dir / "c/frame-0001.png"))
      << "another seed should give another picture";
}

// The file is what the context drew, top row first, with the strip below
// the picture and the clear colour the options asked for.
TEST(RenderToolPng, FrameIsTheDrawnPictureTopRowFirst) {
  constexpr int kWidth = 96, kHeight = 64, kBottom = 10, kFrames = 3;
  TempDir dir;
  const auto run = RunRenderer({"--size", "96x64", "--viewport-bottom", "10", "--clear",
                                "0.2,0.4,0.6,0", "--fractal", "14", "--effects", "8", "--seed",
                                "5", "--frames", "3", "--out", dir / "f"},
                               dir);
  ASSERT_EQ(run.status, 0) << run.err;
  RgbImage image;
  ASSERT_TRUE(ReadPng(dir / "f/frame-0003.png", image));
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight + kBottom);

  // The same frames in this process, straight from the heart.
  OffscreenContext context;
  std::string error;
  ASSERT_TRUE(context.Create(kWidth, kHeight + kBottom, error)) << error;
  auto s = SaverState::Create();
  s->Settings = DefaultSettings();
  s->Settings.Algoritm = 14;
  s->Settings.Bright = 8;
  s->ViewWidth = kWidth;
  s->ViewHeight = kHeight;
  const GridSize g = SaverGridSize(kWidth, kHeight, s->Settings.Detail);
  s->GridRows = g.rows;
  s->GridCols = g.cols;
  s->Rng->Seed(5);
  GenerateSurface(*s);
  InitGL(s->ViewWidth, s->ViewHeight, kBottom);
  glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
  for (int f = 0; f < kFrames; ++f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderFrame(*s);
  }
  std::vector<unsigned char> bottomFirst(static_cast<std::size_t>(kWidth) * (kHeight + kBottom) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight + kBottom, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());

  int differing = 0;
  for (int y = 0; y < kHeight + kBottom; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* want =
          &bottomFirst[(static_cast<std::size_t>(kHeight + kBottom - 1 - y) * kWidth + x) * 3];
      const unsigned char* got = image.at(x, y);
      differing += want[0] != got[0] || want[1] != got[1] || want[2] != got[2];
    }
  }
  EXPECT_EQ(differing, 0);
  // The last image row is the bottom strip, in the clear colour.
  const unsigned char* strip = image.at(kWidth / 2, kHeight + kBottom - 1);
  EXPECT_EQ(strip[0], 51);
  EXPECT_EQ(strip[1], 102);
  EXPECT_EQ(strip[2], 153);
}

TEST(RenderToolPng, StandsStillAtSpeedZeroAndMovesOtherwise) {
  TempDir dir;
  for (const char* speed : {"0", "100"}) {
    const auto run = RunRenderer({"--size", "120x90", "--fractal", "5", "--seed", "3", "--speed",
                                  speed, "--frames", "4", "--out", dir / speed},
                                 dir);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // Two missing (or empty) files would read as equal: each frame must be a
  // PNG before the two are compared.
  std::map<std::string, std::string> frames;
  for (const char* frame : {"0/frame-0001.png", "0/frame-0004.png", "100/frame-0001.png",
                            "100/frame-0004.png"}) {
    frames[frame] = ReadFile(dir / frame);
    ASSERT_EQ(frames[frame].substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << frame;
  }
  EXPECT_TRUE(frames["0/frame-0001.png"] == frames["0/frame-0004.png"]);
  EXPECT_FALSE(frames["100/frame-0001.png"] == frames["100/frame-0004.png"]);
}

// --- Cell dumps -------------------------------------------------------------

struct DumpCase {
  const char* name;
  std::vector<std::string> args;
  // Brings a fresh state to the same point with the heart's own routines.
  std::function<void(SaverState&)> reference;
};

void FirstRun(SaverState& s, int pattern, std::int32_t rows, std::int32_t cols, std::uint64_t seed) {
  s.Settings = DefaultSettings();
  s.Settings.Algoritm = pattern;
  s.GridRows = rows;
  s.GridCols = cols;
  s.Rng->Seed(seed);
}

void Frames(SaverState& s, int count) {
  for (int f = 0; f < count; ++f) PrepareFrame(s);
}

std::vector<DumpCase> DumpCases() {
  return {
      {"explicit grid, all six settings",
       {"--grid", "20x30", "--fractal", "9", "--color", "4", "--effects", "8", "--speed", "70",
        "--seed", "123", "--frames", "4"},
       [](SaverState& s) {
         FirstRun(s, 9, 20, 30, 123);
         s.Settings.Color = 4;
         s.Settings.Bright = 8;
         s.Settings.Speed = 70;
         GenerateSurface(s);
         Frames(s, 4);
       }},
      // 1440 x 900 at detail 15: 900 / 8 = 112.5 rounds to even, 179.2 to 179.
      {"grid from the picture size",
       {"--size", "1440x900", "--detail", "15", "--fractal", "3", "--seed", "5", "--frames", "1"},
       [](SaverState& s) {
         FirstRun(s, 3, 112, 179, 5);
         s.Settings.Detail = 15;
         GenerateSurface(s);
         Frames(s, 1);
       }},
      {"explicit animation state before the pattern pass",
       {"--grid", "12x17", "--fractal", "21", "--waves", "0.5,-0.5", "--phases", "1,2,3",
        "--rates", "0.001,0.002,-0.0015", "--seed", "8", "--frames", "3"},
       [](SaverState& s) {
         FirstRun(s, 21, 12, 17, 8);
         s.WaveA = 0.5L;
         s.WaveB = -0.5L;
         BaseFill(s);
         DrawAnimation(s);
         s.Animation.PhaseA = 1;
         s.Animation.PhaseB = 2;
         s.Animation.PhaseC = 3;
         s.Animation.RateA = 0.001L;
         s.Animation.RateB = 0.002L;
         s.Animation.RateC = -0.0015L;
         PatternPass(s);
         Frames(s, 3);
       }},
      {"live pattern",
       {"--grid", "9x14", "--fractal", "4", "--color", "10", "--effects", "1", "--seed", "77",
        "--frames", "6", "--speed", "100"},
       [](SaverState& s) {
         FirstRun(s, 4, 9, 14, 77);
         s.Settings.Color = 10;
         s.Settings.Bright = 1;
         s.Settings.Speed = 100;
         GenerateSurface(s);
         Frames(s, 6);
       }},
      {"no frame: the generated surface",
       {"--grid", "6x5", "--fractal", "30", "--seed", "2", "--frames", "0"},
       [](SaverState& s) {
         FirstRun(s, 30, 6, 5, 2);
         GenerateSurface(s);
       }},
  };
}

TEST(RenderToolDump, AgreesWithTheHeartValueForValue) {
  for (const DumpCase& c : DumpCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--dump", dir / "cells.csv"});
    const auto run = RunRenderer(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    auto s = SaverState::Create();
    c.reference(*s);
    const std::string text = ReadFile(dir / "cells.csv");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>((s->GridRows + 1) * (s->GridCols + 1) + 1));
    EXPECT_EQ(lines[0], "row,col,x,y,jitter,pattern_a,pattern_b,pattern_c,red,green,blue,z");

    const SurfaceGrid& g = s->Grid;
    int mismatches = 0;
    std::size_t k = 1;
    for (int i = 0; i <= s->GridRows; ++i) {
      for (int j = 0; j <= s->GridCols; ++j, ++k) {
        DumpRow r;
        ASSERT_TRUE(ParseDumpLine(lines[k], r)) << lines[k];
        ASSERT_EQ(r.row, i);
        ASSERT_EQ(r.col, j);
        const long double want[10] = {g.CellX[i][j],     g.CellY[i][j],    g.CellJitter[i][j],
                                      g.PatternA[i][j],  g.PatternB[i][j], g.PatternC[i][j],
                                      g.CellRed[i][j],   g.CellGreen[i][j], g.CellBlue[i][j],
                                      g.CellZ[i][j]};
        for (int v = 0; v < 10; ++v) {
          // 21 significant digits carry every bit of an extended value.
          if (r.v[v] != want[v] && ++mismatches <= 5)
            ADD_FAILURE() << "row " << i << " col " << j << " value " << v << ": " << lines[k];
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// The reference cell (row 3, column 7 of a 10 x 10 grid) with PhaseC 3,
// WaveA 0.5 and WaveB -0.5, as patterns 21 and 22 must see them.
TEST(RenderToolDump, PatternsSeeTheGivenPhaseAndWaves) {
  struct Case {
    const char* pattern;
    double a, b, c;
  };
  for (const Case& c : {Case{"21", 1.673729, 1.440799, 1.476873},
                        Case{"22", 1.673729, 1.484664, 0.361627}}) {
    TempDir dir;
    const auto run = RunRenderer({"--grid", "10x10", "--fractal", c.pattern, "--phases", "0,0,3",
                                  "--waves", "0.5,-0.5", "--frames", "0", "--seed", "1", "--dump",
                                  dir / "cells.csv"},
                                 dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(ReadFile(dir / "cells.csv"));
    ASSERT_EQ(lines.size(), 122u);
    DumpRow r;
    ASSERT_TRUE(ParseDumpLine(lines[1 + 3 * 11 + 7], r));
    ASSERT_EQ(r.row, 3);
    ASSERT_EQ(r.col, 7);
    EXPECT_NEAR(static_cast<double>(r.v[0]), 0.175, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.v[1]), -0.2, 1e-15);
    EXPECT_NEAR(static_cast<double>(r.v[3]), c.a, 5e-7) << "pattern " << c.pattern;
    EXPECT_NEAR(static_cast<double>(r.v[4]), c.b, 5e-7) << "pattern " << c.pattern;
    EXPECT_NEAR(static_cast<double>(r.v[5]), c.c, 5e-7) << "pattern " << c.pattern;
  }
}

// --- Arguments --------------------------------------------------------------

TEST(RenderToolArgs, BadArgumentsStopWithOneLineAndWriteNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus", "1"},
      {"stray"},
      {"--fractal", "0"},
      {"--fractal", "31"},
      {"--fractal", "5x"},
      {"--fractal", ""},
      {"--color", "11"},
      {"--effects", "0"},
      {"--speed", "-1"},
      {"--speed", "101"},
      {"--detail", "21"},
      {"--size", "640"},
      {"--size", "0x480"},
      {"--size", "640x"},
      {"--size", "640x480x2"},
      {"--size", "8193x10"},
      {"--grid", "601x10"},
      {"--grid", "10x961"},
      {"--grid", "0x5"},
      {"--grid", "-1x5"},
      {"--seed", "abc"},
      {"--seed", "-1"},
      {"--seed", "18446744073709551616"},
      {"--frames", "-1"},
      {"--phases", "1,2"},
      {"--phases", "1,2,x"},
      {"--phases", "1,2,9"},
      {"--phases", "nan,0,0"},
      {"--rates", "0.001,0.001,0.2"},
      {"--waves", "3,0"},
      {"--waves", "0,0,0"},
      {"--viewport-bottom", "-1"},
      {"--clear", "1,1,1"},
      {"--clear", "2,0,0,0"},
      {"--fractal=99"},
      {"--seed"},  // a value is missing at the end
  };
  for (const auto& bad : cases) {
    std::string shown;
    for (const auto& a : bad) shown += a + " ";
    SCOPED_TRACE(shown);
    TempDir dir;
    std::vector<std::string> args = {"--out", dir / "frames", "--dump", dir / "cells.csv"};
    args.insert(args.end(), bad.begin(), bad.end());
    const auto run = RunRenderer(args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("velorin-render: ", 0), 0u) << lines[0];
    EXPECT_FALSE(testing::fs::exists(dir / "frames"));
    EXPECT_FALSE(testing::fs::exists(dir / "cells.csv"));
  }
}

TEST(RenderToolArgs, NothingToWriteIsABadArgument) {
  TempDir dir;
  const auto run = RunRenderer({"--fractal", "3"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(SplitLines(run.err).size(), 1u) << run.err;
}

TEST(RenderToolArgs, UnwritableDumpFailsWithoutAPartialFile) {
  TempDir dir;
  const auto run = RunRenderer({"--grid", "3x3", "--dump", dir / "missing/cells.csv"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(SplitLines(run.err).size(), 1u) << run.err;
  EXPECT_FALSE(testing::fs::exists(dir / "missing"));
}

TEST(RenderToolArgs, HelpListsEveryOption) {
  TempDir dir;
  const auto run = RunRenderer({"--help"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* option :
       {"--fractal", "--color", "--effects", "--speed", "--detail", "--size", "--grid", "--seed",
        "--frames", "--phases", "--rates", "--waves", "--out", "--dump", "--viewport-bottom",
        "--clear", "--threads", "--help", "--version"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST(RenderToolArgs, VersionPrintsTheVersionAndWritesNothing) {
  TempDir dir;
  const auto run = RunRenderer({"--version", "--dump", dir / "cells.csv"}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::regex_match(run.out, std::regex("velorin-render [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << run.out;
  EXPECT_FALSE(testing::fs::exists(dir / "cells.csv"));
}

}  // namespace
}  // namespace velorin
