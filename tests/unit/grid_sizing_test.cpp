// How the saver window, the settings window and the preview size the grid,
// with ties rounded to even, and what they do with values no slider gives.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "settings/grid_sizing.h"
#include "surface/generator.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::D;
using velorin_test::NearL;

struct SizeCase {
  int w, h, detail;
  int rows, cols;
};

std::string Describe(int w, int h, int detail) {
  return std::to_string(w) + "x" + std::to_string(h) + " detail " + std::to_string(detail);
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const struct {
    ext in;
    std::int64_t out;
  } cases[] = {
      {0.5L, 0},     {1.5L, 2},      {2.5L, 2},     {112.5L, 112},   {95.5L, 96},
      {62.5L, 62},   {204.8L, 205},  {256.25L, 256}, {179.2L, 179},  {67.857L, 68},
      {0.49999L, 0}, {-0.5L, 0},     {-1.5L, -2},   {-2.6L, -3},    {1066.6667L, 1067},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << D(c.in);
}

TEST(SaverGridSize, DisplayTable) {
  const SizeCase cases[] = {
      {1920, 1080, 18, 216, 384},
      {1440, 900, 15, 112, 179},   // 900/8 = 112.5 -> 112
      {1280, 1024, 18, 205, 256},  // 204.8, 256.25
      {3840, 2160, 19, 540, 960},  // the last column the grid holds
      {1920, 1080, 1, 49, 87},     // 49.09, 87.1
      // Beyond the capacity: rows capped at 600 as the rule says, columns
      // bounded at 960 (1067 and 1147 asked for).
      {3840, 2160, 20, 600, 960},
      {3440, 1440, 20, 480, 960},
  };
  for (const SizeCase& c : cases) {
    const GridSize g = SaverGridSize(c.w, c.h, c.detail);
    EXPECT_EQ(g.rows, c.rows) << Describe(c.w, c.h, c.detail);
    EXPECT_EQ(g.cols, c.cols) << Describe(c.w, c.h, c.detail);
  }
}

TEST(SettingsGridSize, EveryDetail) {
  const int rows[20] = {19, 20, 21, 22, 24, 25, 27, 29, 32, 35, 38, 42, 48, 55, 64, 76, 96, 127, 191, 382};
  const int cols[20] = {25, 27, 28, 29, 32, 34, 36, 39, 43, 47, 51, 56, 64, 74, 86, 102, 129, 170, 256, 512};
  for (int d = 1; d <= 20; ++d) {
    const GridSize g = SettingsGridSize(512, 382, d);
    EXPECT_EQ(g.rows, rows[d - 1]) << "detail " << d;
    EXPECT_EQ(g.cols, cols[d - 1]) << "detail " << d;
  }
}

TEST(PreviewGridSize, FiftyRowsAndProportionalColumns) {
  const SizeCase cases[] = {
      {152, 112, 0, 50, 68},  // 7600/112 = 67.857
      {100, 80, 0, 50, 62},   // 62.5 -> 62
      {50, 50, 0, 50, 50},
      {20, 500, 0, 50, 2},
  };
  for (const SizeCase& c : cases) {
    const GridSize g = PreviewGridSize(c.w, c.h);
    EXPECT_EQ(g.rows, c.rows) << c.w << "x" << c.h;
    EXPECT_EQ(g.cols, c.cols) << c.w << "x" << c.h;
  }
}

// A Detail no slider gives is brought into 1..20 before sizing.
TEST(GridSizing, DetailOutsideItsRangeIsClamped) {
  for (int d : {0, -5, INT_MIN}) {
    EXPECT_EQ(ClampDetail(d), 1);
    const GridSize a = SaverGridSize(1920, 1080, d), b = SaverGridSize(1920, 1080, 1);
    EXPECT_EQ(a.rows, b.rows) << d;
    EXPECT_EQ(a.cols, b.cols) << d;
    const GridSize c = SettingsGridSize(512, 382, d), e = SettingsGridSize(512, 382, 1);
    EXPECT_EQ(c.rows, e.rows) << d;
    EXPECT_EQ(c.cols, e.cols) << d;
  }
  for (int d : {21, 22, 23, 1000, INT_MAX}) {
    EXPECT_EQ(ClampDetail(d), 20);
    const GridSize a = SaverGridSize(1920, 1080, d), b = SaverGridSize(1920, 1080, 20);
    EXPECT_EQ(a.rows, b.rows) << d;
    EXPECT_EQ(a.cols, b.cols) << d;
    const GridSize c = SettingsGridSize(512, 382, d);
    EXPECT_EQ(c.rows, 382) << d;
    EXPECT_EQ(c.cols, 512) << d;
  }
  for (int d = 1; d <= 20; ++d) EXPECT_EQ(ClampDetail(d), d);
}

// Degenerate pictures still give a grid of at least one row and one column
// and never more than the capacity, without a trap.
TEST(GridSizing, DegeneratePicturesGiveAUsableGrid) {
  const int sizes[][2] = {{0, 0},     {1920, 0}, {0, 1080},   {-5, -5},    {1, 1},
                          {100000, 1}, {1, 100000}, {INT_MAX, 2}, {2, INT_MAX}, {-1920, 1080}};
  velorin_test::FpTrapScope traps;
  for (const auto& sz : sizes) {
    for (int d : {1, 18, 20, 0, 23}) {
      const std::string what = Describe(sz[0], sz[1], d);
      for (const GridSize g : {SaverGridSize(sz[0], sz[1], d), SettingsGridSize(sz[0], sz[1], d),
                               PreviewGridSize(sz[0], sz[1])}) {
        EXPECT_GE(g.rows, 1) << what;
        EXPECT_LE(g.rows, kMaxGridRows) << what;
        EXPECT_GE(g.cols, 1) << what;
        EXPECT_LE(g.cols, kMaxGridCols) << what;
      }
    }
  }
  EXPECT_EQ(PreviewGridSize(152, 0).cols, 1);
  EXPECT_EQ(PreviewGridSize(2000, 100).cols, 960);  // 1000 asked for
  EXPECT_EQ(SaverGridSize(10, 10, 1).rows, 1);       // 10/22 rounds to 0
}

// With the columns bounded, the points still run from edge to edge: the base
// fill spreads whatever columns there are over -0.5..0.5.
TEST(GridSizing, BoundedGridStillCoversThePicture) {
  const GridSize g = SaverGridSize(3440, 1440, 20);
  SaverState& s = velorin_test::FreshState();
  s.GridRows = g.rows;
  s.GridCols = g.cols;
  s.Settings.Algoritm = 7;
  GenerateSurface(s);
  const ext q = 1.0L / (4.0L * g.cols);
  EXPECT_TRUE(NearL(s.Grid.CellX[0][0], -0.5L + q, 1e-18L));
  EXPECT_TRUE(NearL(s.Grid.CellX[0][g.cols], 0.5L + q, 1e-18L));
  EXPECT_TRUE(NearL(s.Grid.CellX[1][0], -0.5L - q, 1e-18L));
  EXPECT_EQ(s.Grid.CellY[0][0], -0.5L);
  EXPECT_EQ(s.Grid.CellY[g.rows][0], 0.5L);
}

}  // namespace
}  // namespace velorin
