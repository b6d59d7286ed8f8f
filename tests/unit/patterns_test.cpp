// The thirty patterns, pinned to the reference cell (row 3, column 7 of a
// 10 x 10 grid) and to their documented properties.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "surface/generator.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::D;

struct ReferenceRow {
  int pattern;
  double a, b, c;
};

// Six decimals: half a unit in the last place.
constexpr double kSixDecimals = 5e-7;

// Runs the generator step by step so the test chooses PhaseC and the waves
// that patterns 21 and 22 read between the draw and the pattern pass.
SaverState* Generate10x10(int pattern, ext phaseC, ext waveA, ext waveB) {
  SaverState* s = &velorin_test::FreshState();
  s->GridRows = 10;
  s->GridCols = 10;
  s->Settings.Algoritm = pattern;
  s->WaveA = waveA;
  s->WaveB = waveB;
  BaseFill(*s);
  DrawAnimation(*s);
  s->Animation.PhaseC = phaseC;
  PatternPass(*s);
  return s;
}

void ExpectReferenceCell(const ReferenceRow& row, ext phaseC, ext waveA, ext waveB) {
  SCOPED_TRACE("pattern " + std::to_string(row.pattern));
  SaverState* s = Generate10x10(row.pattern, phaseC, waveA, waveB);
  const SurfaceGrid& g = s->Grid;
  EXPECT_NEAR(D(g.PatternA[3][7]), row.a, kSixDecimals);
  EXPECT_NEAR(D(g.PatternB[3][7]), row.b, kSixDecimals);
  EXPECT_NEAR(D(g.PatternC[3][7]), row.c, kSixDecimals);
}

TEST(ReferenceCell, PositionAndRadialValue) {
  SaverState* s = Generate10x10(7, 0, 0, 0);
  const ext x = s->Grid.CellX[3][7];
  const ext y = s->Grid.CellY[3][7];
  EXPECT_NEAR(D(x), 0.175, 1e-17);
  EXPECT_NEAR(D(y), -0.2, 1e-17);
  EXPECT_NEAR(D(RadialValue(x, y)), 0.1871518, 5e-8);
}

TEST(ReferenceCell, Patterns1To15) {
  const ReferenceRow rows[] = {
      {1, 0.303855, 0.537485, 0.408753},    {3, 0.370237, -0.857638, 0.883781},
      {5, -0.455812, -0.119212, 0.515124},  {6, -0.470879, -0.609633, 0.710825},
      {7, -0.170528, -0.104500, 0.809017},  {8, 0.863844, 0.597240, 0.376072},
      {9, -0.501169, -0.307117, 0.832077},  {10, 0.807286, 0.953324, 0.852003},
      {11, 0.345492, -0.475528, 0.384704},  {12, 0.352042, 0.363003, -0.600502},
      {13, -0.431771, -0.847398, 0.384704}, {14, -0.810909, -0.585973, -0.979704},
      {15, 0.431771, 0.847398, 0.384704},
  };
  for (const ReferenceRow& row : rows) ExpectReferenceCell(row, 0, 0, 0);
}

TEST(ReferenceCell, Patterns16To30AtFirstGeneration) {
  const ReferenceRow rows[] = {
      {16, 1.041776, 1.118034, 0.860232},   {17, 0.774628, 0.724899, 0.733003},
      {18, 0.504373, 0.324113, 0.463874},   {19, 0.853474, 1.206011, 0.995615},
      {20, -0.403968, -0.858533, -0.534422}, {21, 1.716790, 1.604962, 1.637423},
      {22, 1.716790, 1.644453, 0.695399},   {23, 2.085292, 2.424065, 2.084186},
      {24, 0.239245, 0.0000001, 1.599548},  {25, -1.266721, 0.642932, 1.370261},
      {26, 0.511806, 0.329300, 0.499806},   {27, 0.516567, 0.551057, 0.526764},
      {28, 0.684500, 1.630402, 0.840857},   {29, -0.605664, -0.578440, -0.090530},
      {30, -1.646164, -1.969622, -1.036338},
  };
  for (const ReferenceRow& row : rows) ExpectReferenceCell(row, 0, 0, 0);
}

TEST(ReferenceCell, Patterns21And22ReadPhaseCAndTheWaves) {
  ExpectReferenceCell({21, 1.673729, 1.440799, 1.476873}, 3, 0.5L, -0.5L);
  ExpectReferenceCell({22, 1.673729, 1.484664, 0.361627}, 3, 0.5L, -0.5L);
}

// A first generation in a fresh process sees the waves at 0; after a frame
// has set them, the same cell takes other values.
TEST(ReferenceCell, Patterns21And22SeeTheLastFramesWaves) {
  for (int pattern : {21, 22}) {
    SCOPED_TRACE(pattern);
    velorin_test::RecordingRandom rng;
    rng.Constant(0);  // PhaseC draws 0, as in the reference table
    SaverState* s = &velorin_test::FreshState(&rng);
    s->GridRows = 10;
    s->GridCols = 10;
    s->Settings.Algoritm = pattern;
    GenerateSurface(*s);
    EXPECT_NEAR(D(s->Grid.PatternA[3][7]), 1.716790, kSixDecimals);
    const ext before = s->Grid.PatternB[3][7];

    s->WaveA = 0.5L;
    s->WaveB = -0.5L;
    GenerateSurface(*s);
    EXPECT_GT(std::fabs(D(s->Grid.PatternA[3][7]) - 1.716790), 1e-3);
    EXPECT_NE(s->Grid.PatternB[3][7], before);
  }
}

// Each (X, Y) pair through ComputePattern directly, for the symmetry rules.
PatternValues At(int pattern, ext x, ext y, PatternScratch& g, PatternContext ctx = {}) {
  PatternValues v;
  EXPECT_TRUE(ComputePattern(pattern, x, y, RadialValue(x, y), ctx, g, v));
  return v;
}

TEST(PatternRules, Pattern3IsEvenInXButNotInY) {
  PatternScratch scratch{};
  const ext x = 0.175L, y = -0.2L;
  const PatternValues base = At(3, x, y, scratch);
  const PatternValues negX = At(3, -x, y, scratch);
  const PatternValues negY = At(3, x, -y, scratch);
  EXPECT_EQ(base.A, negX.A);
  EXPECT_EQ(base.B, negX.B);
  EXPECT_EQ(base.C, negX.C);
  EXPECT_GT(std::fabs(D(base.A - negY.A)), 1e-3);
  EXPECT_GT(std::fabs(D(base.B - negY.B)), 1e-3);
  EXPECT_EQ(base.C, negY.C);
}

// Negating X changes no output of patterns 16..30 except pattern 26.
TEST(PatternRules, Patterns16To30AreEvenInXExcept26) {
  PatternScratch scratch{};
  PatternContext ctx;
  ctx.PhaseC = 2.5L;
  ctx.WaveA = 0.3L;
  ctx.WaveB = -0.7L;
  const ext points[][2] = {{0.175L, -0.2L}, {0.4L, 0.33L}, {0.05L, 0.45L}, {0.61L, -0.5L}};
  for (int p = 16; p <= 30; ++p) {
    SCOPED_TRACE("pattern " + std::to_string(p));
    double largestChange = 0;
    for (const auto& pt : points) {
      const PatternValues a = At(p, pt[0], pt[1], scratch, ctx);
      const PatternValues b = At(p, -pt[0], pt[1], scratch, ctx);
      largestChange = std::fmax(largestChange, std::fabs(D(a.A - b.A)));
      largestChange = std::fmax(largestChange, std::fabs(D(a.B - b.B)));
      largestChange = std::fmax(largestChange, std::fabs(D(a.C - b.C)));
    }
    if (p == 26) {
      EXPECT_GT(largestChange, 1e-3);
    } else {
      EXPECT_LT(largestChange, 1e-15);
    }
  }
}

// On the middle row (Y = 0) pattern 30's SeqB stays 0, so every output is
// 0.3*ln(0.001); pattern 29 gives the sine of that, whatever X is.
TEST(PatternRules, MiddleRowOfPatterns29And30) {
  const double p30 = 0.3 * std::log(0.001);
  const double p29 = std::sin(p30);
  EXPECT_NEAR(p30, -2.072327, kSixDecimals);
  EXPECT_NEAR(p29, -0.876848, kSixDecimals);
  for (int pattern : {29, 30}) {
    SCOPED_TRACE(pattern);
    SaverState* s = Generate10x10(pattern, 0, 0, 0);
    const double expected = pattern == 30 ? p30 : p29;
    for (int j = 0; j <= 10; ++j) {
      ASSERT_EQ(s->Grid.CellY[5][j], 0.0L);
      EXPECT_NEAR(D(s->Grid.PatternA[5][j]), expected, 1e-12) << "column " << j;
      EXPECT_NEAR(D(s->Grid.PatternB[5][j]), expected, 1e-12) << "column " << j;
      EXPECT_NEAR(D(s->Grid.PatternC[5][j]), expected, 1e-12) << "column " << j;
    }
  }
}

// Lower bounds of the outputs over every cell of a few grids, including the
// outermost points of the stagger (|X| up to 0.75 on a 1 x 1 grid).
TEST(PatternRules, OutputRangesOverWholeGrids) {
  struct Bound {
    int pattern;
    double minA, minB, minC;
    double maxAll;
  };
  const double inf = HUGE_VAL;
  const double p30Floor = 0.3 * std::log(0.001);
  const Bound bounds[] = {
      {10, 0, 0, 0, 4.0 / 3.0},  {15, 0, 0, 0, inf},     {16, 0, 0, 0, inf},
      {17, 0, 0, 0, inf},        {18, 0, 0, 0, inf},     {19, 0, 0, 0, inf},
      {21, 0, 0, 0, inf},        {22, 0, 0, 0, inf},     {24, 0, 0, 0, inf},
      {25, -inf, 0, 0, inf},     {26, 0, 0, 0, inf},     {28, 0, 0, 0, inf},
      {23, std::sqrt(0.8), std::sqrt(0.8), std::sqrt(0.8), inf},
      {30, p30Floor - 1e-15, p30Floor - 1e-15, p30Floor - 1e-15, inf},
  };
  const int grids[][2] = {{1, 1}, {2, 3}, {10, 10}, {37, 53}};
  for (const Bound& b : bounds) {
    for (const auto& gr : grids) {
      SCOPED_TRACE("pattern " + std::to_string(b.pattern) + " grid " + std::to_string(gr[0]) +
                   "x" + std::to_string(gr[1]));
      SaverState* s = &velorin_test::FreshState();
      s->GridRows = gr[0];
      s->GridCols = gr[1];
      s->Settings.Algoritm = b.pattern;
      s->WaveA = 0.8L;  // patterns 21/22 with the largest waves a frame gives
      s->WaveB = -0.8L;
      GenerateSurface(*s);
      const SurfaceGrid& g = s->Grid;
      double lowA = inf, lowB = inf, lowC = inf, high = -inf;
      for (int i = 0; i <= gr[0]; ++i) {
        for (int j = 0; j <= gr[1]; ++j) {
          lowA = std::fmin(lowA, D(g.PatternA[i][j]));
          lowB = std::fmin(lowB, D(g.PatternB[i][j]));
          lowC = std::fmin(lowC, D(g.PatternC[i][j]));
          high = std::fmax(high, std::fmax(D(g.PatternA[i][j]),
                                           std::fmax(D(g.PatternB[i][j]), D(g.PatternC[i][j]))));
        }
      }
      EXPECT_GE(lowA, b.minA);
      EXPECT_GE(lowB, b.minB);
      EXPECT_GE(lowC, b.minC);
      EXPECT_LE(high, b.maxAll);
    }
  }
}

// Patterns that keep intermediate values in the work arrays start afresh in
// every cell: a cell's values do not depend on the cells before it.
TEST(PatternRules, NoValuePassesFromOneCellToTheNext) {
  for (int p : {1, 3, 21, 22, 23, 24, 26, 28, 29, 30}) {
    SCOPED_TRACE(p);
    PatternScratch scratch{};
    PatternContext ctx;
    ctx.PhaseC = 1.0L;
    ctx.WaveA = 0.2L;
    const PatternValues fresh = At(p, 0.175L, -0.2L, scratch, ctx);
    for (int k = 0; k <= 100; ++k) {
      scratch.SeqA[k] = 123.0L;
      scratch.SeqB[k] = -77.0L;
      scratch.SeqC[k] = 9.0L;
    }
    const PatternValues dirty = At(p, 0.175L, -0.2L, scratch, ctx);
    EXPECT_EQ(fresh.A, dirty.A);
    EXPECT_EQ(fresh.B, dirty.B);
    EXPECT_EQ(fresh.C, dirty.C);
  }
}

TEST(PatternRules, NoGenerationStepFor2And4AndOutOfRangeNumbers) {
  PatternScratch scratch{};
  for (int p : {2, 4, 0, 31, -1, 45}) {
    PatternValues v{1.0L, 2.0L, 3.0L};
    EXPECT_FALSE(ComputePattern(p, 0.1L, 0.2L, 0.3L, {}, scratch, v)) << p;
    EXPECT_EQ(v.A, 1.0L);
    EXPECT_EQ(v.B, 2.0L);
    EXPECT_EQ(v.C, 3.0L);
  }
}

}  // namespace
}  // namespace velorin
