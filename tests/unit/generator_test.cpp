// GenerateSurface: base positions, jitter, the animation draw, the number
// and order of random draws, and which cells a generation may touch.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "surface/generator.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::D;
using velorin_test::FreshState;
using velorin_test::NearL;
using velorin_test::RecordingRandom;

constexpr ext kSentinel = 4242.0L;

CellArray SurfaceGrid::*const kAllArrays[] = {
    &SurfaceGrid::CellX,     &SurfaceGrid::CellY,    &SurfaceGrid::CellZ,
    &SurfaceGrid::CellJitter, &SurfaceGrid::CellRed,  &SurfaceGrid::CellGreen,
    &SurfaceGrid::CellBlue,  &SurfaceGrid::PatternA, &SurfaceGrid::PatternB,
    &SurfaceGrid::PatternC};

void FillAll(SurfaceGrid& g, ext value, int rows, int cols) {
  for (auto arr : kAllArrays)
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) (g.*arr)[i][j] = value;
}

std::vector<std::int32_t> ExpectedDraws(int rows, int cols) {
  std::vector<std::int32_t> d(static_cast<std::size_t>(rows + 1) * (cols + 1), 100);
  for (int n : {6280, 12560, 18840, 400, 500, 600}) d.push_back(n);
  return d;
}

TEST(BaseFill, OneByOneGridHasFourCells) {
  SaverState& s = FreshState();
  s.GridRows = 1;
  s.GridCols = 1;
  s.Settings.Algoritm = 7;
  GenerateSurface(s);
  const SurfaceGrid& g = s.Grid;
  EXPECT_EQ(g.CellX[0][0], -0.25L);
  EXPECT_EQ(g.CellX[0][1], 0.75L);
  EXPECT_EQ(g.CellX[1][0], -0.75L);
  EXPECT_EQ(g.CellX[1][1], 0.25L);
  EXPECT_EQ(g.CellY[0][0], -0.5L);
  EXPECT_EQ(g.CellY[0][1], -0.5L);
  EXPECT_EQ(g.CellY[1][0], 0.5L);
  EXPECT_EQ(g.CellY[1][1], 0.5L);
}

// Even rows sit a quarter column right, odd rows a quarter column left; rows
// run from y = -0.5 to +0.5 whatever the aspect.
TEST(BaseFill, StaggeredPositionsSpanTheSquare) {
  const int grids[][2] = {{2, 2}, {7, 13}, {10, 10}, {1, 960}, {600, 1}, {600, 960}};
  for (const auto& gr : grids) {
    const int rows = gr[0], cols = gr[1];
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    SaverState& s = FreshState();
    s.GridRows = rows;
    s.GridCols = cols;
    BaseFill(s);
    const SurfaceGrid& g = s.Grid;
    const ext q = 1.0L / (4.0L * cols);
    const ext tol = 1e-18L;
    EXPECT_TRUE(NearL(g.CellX[0][0], -0.5L + q, tol));
    EXPECT_TRUE(NearL(g.CellX[1][0], -0.5L - q, tol));
    EXPECT_TRUE(NearL(g.CellX[0][cols], 0.5L + q, tol));
    EXPECT_TRUE(NearL(g.CellX[1][cols], 0.5L - q, tol));
    EXPECT_TRUE(NearL(g.CellX[rows][cols], rows % 2 == 0 ? 0.5L + q : 0.5L - q, tol));
    for (int i = 0; i <= rows; ++i) {
      EXPECT_TRUE(NearL(g.CellY[i][0], static_cast<ext>(i) / rows - 0.5L, tol));
      EXPECT_EQ(g.CellY[i][cols], g.CellY[i][0]);
    }
    EXPECT_EQ(g.CellY[0][0], -0.5L);
    EXPECT_EQ(g.CellY[rows][0], 0.5L);
    for (int j = 0; j < cols; ++j) {
      ASSERT_TRUE(NearL(g.CellX[0][j + 1] - g.CellX[0][j], 1.0L / cols, tol));
    }
  }
}

// One Random(100) per cell, row-major, divided by 3500.
TEST(BaseFill, JitterIsOneDrawPerCellInRowMajorOrder) {
  RecordingRandom rng;
  rng.Script({0, 99, 35, 1, 2, 3});  // 2 x 3 cells of a 1 x 2 grid
  SaverState& s = FreshState(&rng);
  s.GridRows = 1;
  s.GridCols = 2;
  BaseFill(s);
  const SurfaceGrid& g = s.Grid;
  EXPECT_EQ(g.CellJitter[0][0], 0.0L);
  EXPECT_EQ(g.CellJitter[0][1], 99.0L / 3500.0L);
  EXPECT_EQ(g.CellJitter[0][2], 35.0L / 3500.0L);
  EXPECT_EQ(g.CellJitter[1][0], 1.0L / 3500.0L);
  EXPECT_EQ(g.CellJitter[1][1], 2.0L / 3500.0L);
  EXPECT_EQ(g.CellJitter[1][2], 3.0L / 3500.0L);
  EXPECT_EQ(rng.bounds, std::vector<std::int32_t>(6, 100));
}

TEST(GenerateSurface, DrawsOnePerCellThenTheSixAnimationValues) {
  const int grids[][2] = {{1, 1}, {3, 5}, {10, 10}, {50, 68}};
  for (const auto& gr : grids) {
    for (int pattern : {1, 2, 21, 26, 0}) {
      SCOPED_TRACE(std::to_string(gr[0]) + "x" + std::to_string(gr[1]) + " pattern " +
                   std::to_string(pattern));
      RecordingRandom rng;
      SaverState& s = FreshState(&rng);
      s.GridRows = gr[0];
      s.GridCols = gr[1];
      s.Settings.Algoritm = pattern;
      GenerateSurface(s);
      EXPECT_EQ(rng.bounds, ExpectedDraws(gr[0], gr[1]));
    }
  }
}

// The steps can be run one at a time: the draw order stays split as above and
// the pattern pass draws nothing.
TEST(GenerateSurface, StepsDrawTheirOwnShare) {
  RecordingRandom rng;
  SaverState& s = FreshState(&rng);
  s.GridRows = 4;
  s.GridCols = 6;
  s.Settings.Algoritm = 26;
  BaseFill(s);
  EXPECT_EQ(rng.bounds, std::vector<std::int32_t>(35, 100));
  rng.bounds.clear();
  DrawAnimation(s);
  EXPECT_EQ(rng.bounds, (std::vector<std::int32_t>{6280, 12560, 18840, 400, 500, 600}));
  rng.bounds.clear();
  PatternPass(s);
  EXPECT_TRUE(rng.bounds.empty());
}

// The six draws in table order (PhaseA, PhaseB, PhaseC, RateA, RateB, RateC)
// and their scaling, at the smallest, a middle and the largest draw.
TEST(GenerateSurface, AnimationValuesFromTheirDraws) {
  struct Case {
    std::int32_t draws[6];
    ext phaseA, phaseB, phaseC, rateA, rateB, rateC;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0, 0, 0, -0.00012L, 0.00013L, 0.00014L},
      {{1000, 3000, 6000, 100, 200, 300}, 1.0L, 1.5L, 2.0L, -0.00062L, 0.00093L, 0.00114L},
      {{6279, 12559, 18839, 399, 499, 599},
       6.279L, 6.2795L, 18839.0L / 3000.0L, -0.002115L, 0.002126L,
       0.00014L + 599.0L / 300000.0L},
  };
  for (const Case& c : cases) {
    RecordingRandom rng;
    rng.Script({7, 7, 7, 7});  // the four cells of a 1 x 1 grid
    for (std::int32_t d : c.draws) rng.Script({d});
    SaverState& s = FreshState(&rng);
    s.GridRows = 1;
    s.GridCols = 1;
    GenerateSurface(s);
    const AnimationState& a = s.Animation;
    EXPECT_TRUE(NearL(a.PhaseA, c.phaseA, 1e-18L));
    EXPECT_TRUE(NearL(a.PhaseB, c.phaseB, 1e-18L));
    EXPECT_TRUE(NearL(a.PhaseC, c.phaseC, 1e-18L));
    EXPECT_TRUE(NearL(a.RateA, c.rateA, 1e-21L));
    EXPECT_TRUE(NearL(a.RateB, c.rateB, 1e-21L));
    EXPECT_TRUE(NearL(a.RateC, c.rateC, 1e-21L));
  }
}

TEST(GenerateSurface, RatesPointTheRightWayAfterEveryGeneration) {
  SaverState& s = FreshState();
  s.GridRows = 1;
  s.GridCols = 1;
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    s.DefaultRandom.Seed(seed);
    GenerateSurface(s);
    const AnimationState& a = s.Animation;
    ASSERT_LE(a.RateA, -0.00012L);
    ASSERT_GE(a.RateA, -0.002115L - 1e-18L);
    ASSERT_GE(a.RateB, 0.00013L);
    ASSERT_GE(a.RateC, 0.00014L);
    ASSERT_GE(a.PhaseA, 0.0L);
    ASSERT_LT(a.PhaseA, k2Pi);
    ASSERT_LT(a.PhaseB, k2Pi);
    ASSERT_LT(a.PhaseC, k2Pi);
  }
}

// Two generations from the same random state give the same bits.
TEST(GenerateSurface, SameSeedSameSurface) {
  for (int pattern : {3, 26}) {
    SaverState& a = FreshState(nullptr, 0);
    SaverState& b = FreshState(nullptr, 1);
    for (SaverState* s : {&a, &b}) {
      s->DefaultRandom.Seed(20240601);
      s->GridRows = 31;
      s->GridCols = 57;
      s->Settings.Algoritm = pattern;
      GenerateSurface(*s);
    }
    EXPECT_TRUE(velorin_test::SameBits(a.Animation, b.Animation));
    for (auto arr : kAllArrays) EXPECT_TRUE(velorin_test::SameBits(a.Grid.*arr, b.Grid.*arr, 31, 57));
  }
}

// A smaller grid generated over a larger one rewrites only its own
// rectangle; the per-frame arrays are never the generator's to touch.
TEST(GenerateSurface, CellsOutsideTheRectangleKeepTheirValues) {
  SaverState& s = FreshState();
  s.Grid.Reserve(21, 31);  // room for the cells beyond the first grid
  s.GridRows = 20;
  s.GridCols = 30;
  s.Settings.Algoritm = 7;
  GenerateSurface(s);
  for (auto arr : {&SurfaceGrid::CellZ, &SurfaceGrid::CellRed, &SurfaceGrid::CellGreen,
                   &SurfaceGrid::CellBlue})
    for (int i = 0; i <= 21; ++i)
      for (int j = 0; j <= 31; ++j) (s.Grid.*arr)[i][j] = kSentinel + i + j;
  std::vector<ext> before;
  for (auto arr : kAllArrays)
    for (int i = 0; i <= 21; ++i)
      for (int j = 0; j <= 31; ++j) before.push_back((s.Grid.*arr)[i][j]);

  s.GridRows = 5;
  s.GridCols = 8;
  s.Settings.Algoritm = 9;
  GenerateSurface(s);

  std::size_t k = 0;
  int changedInside = 0;
  for (auto arr : kAllArrays) {
    const bool perFrame = arr == &SurfaceGrid::CellZ || arr == &SurfaceGrid::CellRed ||
                          arr == &SurfaceGrid::CellGreen || arr == &SurfaceGrid::CellBlue;
    for (int i = 0; i <= 21; ++i) {
      for (int j = 0; j <= 31; ++j, ++k) {
        const bool inside = i <= 5 && j <= 8;
        if (perFrame || !inside) {
          ASSERT_EQ((s.Grid.*arr)[i][j], before[k]) << "cell " << i << "," << j;
        } else if ((s.Grid.*arr)[i][j] != before[k]) {
          ++changedInside;
        }
      }
    }
  }
  EXPECT_GT(changedInside, 0);  // pattern 9 did replace pattern 7 inside
}

// Patterns 2 and 4 and numbers outside 1..30 renew positions, jitter and the
// animation but leave the three pattern arrays exactly as they were.
TEST(GenerateSurface, NoPatternPassFor2And4AndOutOfRange) {
  for (int pattern : {2, 4, 0, 31, -3, 45}) {
    SCOPED_TRACE(pattern);
    RecordingRandom rng;
    SaverState& s = FreshState(&rng);
    s.GridRows = 6;
    s.GridCols = 9;
    s.Settings.Algoritm = 14;
    GenerateSurface(s);
    std::vector<ext> patterns;
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 9; ++j) {
        patterns.push_back(s.Grid.PatternA[i][j]);
        patterns.push_back(s.Grid.PatternB[i][j]);
        patterns.push_back(s.Grid.PatternC[i][j]);
        s.Grid.CellX[i][j] = s.Grid.CellY[i][j] = s.Grid.CellJitter[i][j] = kSentinel;
      }
    s.Animation = {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    rng.bounds.clear();

    s.Settings.Algoritm = pattern;
    GenerateSurface(s);
    EXPECT_EQ(rng.bounds, ExpectedDraws(6, 9));
    std::size_t k = 0;
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 9; ++j) {
        ASSERT_EQ(s.Grid.PatternA[i][j], patterns[k++]);
        ASSERT_EQ(s.Grid.PatternB[i][j], patterns[k++]);
        ASSERT_EQ(s.Grid.PatternC[i][j], patterns[k++]);
        ASSERT_NE(s.Grid.CellX[i][j], kSentinel);
        ASSERT_NE(s.Grid.CellY[i][j], kSentinel);
        ASSERT_LT(s.Grid.CellJitter[i][j], 0.03L);
      }
    const AnimationState& a = s.Animation;
    for (ext v : {a.PhaseA, a.RateA, a.PhaseB, a.RateB, a.PhaseC, a.RateC}) EXPECT_NE(v, kSentinel);
  }
}

// A grid with no rows or no columns touches no cell, divides by nothing and
// still draws the six animation values.
TEST(GenerateSurface, EmptyGridTouchesNoCellButDrawsTheAnimation) {
  const int requests[][2] = {{0, 5},  {5, 0},  {0, 0},         {-1, 3},
                             {3, -7}, {-5, -5}, {INT_MIN, 10}, {10, INT_MIN}};
  for (const auto& rq : requests) {
    SCOPED_TRACE(std::to_string(rq[0]) + "x" + std::to_string(rq[1]));
    RecordingRandom rng;
    SaverState& s = FreshState(&rng);
    s.Grid.Reserve(11, 11);
    FillAll(s.Grid, kSentinel, 12, 12);
    s.Animation = {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    s.GridRows = rq[0];
    s.GridCols = rq[1];
    s.Settings.Algoritm = 26;
    {
      velorin_test::FpTrapScope traps;
      GenerateSurface(s);
    }
    EXPECT_EQ(rng.bounds, (std::vector<std::int32_t>{6280, 12560, 18840, 400, 500, 600}));
    for (auto arr : kAllArrays)
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) ASSERT_EQ((s.Grid.*arr)[i][j], kSentinel);
    EXPECT_LT(s.Animation.RateA, 0.0L);
    EXPECT_GT(s.Animation.RateC, 0.0L);
  }
}

// Requests beyond 600 rows or 960 columns are bounded by the capacity: no
// write lands outside the cells (a row or column overrun would show as a
// neighbouring cell changing) and the draws follow the cells actually filled.
TEST(GenerateSurface, RequestsBeyondCapacityStayInsideTheArrays) {
  const int requests[][2] = {{2, 1000}, {700, 3}, {2000, 2000}};
  for (const auto& rq : requests) {
    SCOPED_TRACE(std::to_string(rq[0]) + "x" + std::to_string(rq[1]));
    RecordingRandom rng;
    SaverState& s = FreshState(&rng);
    s.Grid.Reserve(kMaxGridRows, kMaxGridCols);
    for (int j = 0; j <= kMaxGridCols; ++j) {
      s.Grid.CellX[3][j] = kSentinel;  // where a column overrun of row 2 would land
      s.Grid.CellY[0][j] = kSentinel;  // where a row overrun of CellX would land
    }
    s.GridRows = rq[0];
    s.GridCols = rq[1];
    s.Settings.Algoritm = 7;
    {
      velorin_test::FpTrapScope traps;
      GenerateSurface(s);
    }
    const int rows = rq[0] < kMaxGridRows ? rq[0] : kMaxGridRows;
    const int cols = rq[1] < kMaxGridCols ? rq[1] : kMaxGridCols;
    EXPECT_EQ(rng.bounds, ExpectedDraws(rows, cols));
    EXPECT_EQ(s.Rng, &rng);
    EXPECT_EQ(s.Grid.CellY[0][0], -0.5L);
    EXPECT_EQ(s.Grid.CellY[0][cols], -0.5L);
    if (rows < 3) {
      for (int j = 0; j <= kMaxGridCols; ++j) ASSERT_EQ(s.Grid.CellX[3][j], kSentinel);
    }
    if (cols < kMaxGridCols) {
      EXPECT_EQ(s.Grid.CellY[0][cols + 1], kSentinel);
    }
    // The filled cells are spaced as the grid actually held, so they still
    // span the whole picture: last row at +0.5, last column a quarter column
    // either side of +0.5.
    EXPECT_EQ(s.Grid.CellY[rows][0], 0.5L);
    EXPECT_NEAR(static_cast<double>(s.Grid.CellX[0][cols]), 0.5 + 0.25 / cols, 1e-15);
    // Each pattern array holds its own cell's value, not a neighbour's spill.
    PatternScratch scratch{};
    for (int i : {0, rows}) {
      for (int j : {0, cols}) {
        PatternValues v;
        const ext x = s.Grid.CellX[i][j], y = s.Grid.CellY[i][j];
        ComputePattern(7, x, y, RadialValue(x, y), {}, scratch, v);
        EXPECT_EQ(s.Grid.PatternA[i][j], v.A);
        EXPECT_EQ(s.Grid.PatternB[i][j], v.B);
        EXPECT_EQ(s.Grid.PatternC[i][j], v.C);
      }
    }
  }
}

}  // namespace
}  // namespace velorin
