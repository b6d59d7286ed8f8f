// ColourCell (rotation, live patterns 2 and 4, the ten colour modes and the
// fold) and ReliefCell (the ten relief modes), one point at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "reference/frame.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::D;
using velorin_test::NearL;

const ext kRootFloor = std::sqrt(0.00001L);  // the 0.00001 floor after its root

struct Rgb {
  ext r, g, b;
};

// A fresh state with cells at rows and columns 0..8, for tests that work on
// single points.
SaverState& FreshState() {
  SaverState& s = velorin_test::FreshState();
  s.Grid.Reserve(8, 8);
  return s;
}

void SetIdentity(SaverState& s) { s.RotationMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// The colour of point (0, 0) for pattern values (U, V, W) under the identity.
Rgb ColourOf(SaverState& s, int mode, ext u, ext v, ext w) {
  SetIdentity(s);
  s.Settings.Algoritm = 7;
  s.Settings.Color = mode;
  s.Grid.PatternA[0][0] = u;
  s.Grid.PatternB[0][0] = v;
  s.Grid.PatternC[0][0] = w;
  ColourCell(s, 0, 0);
  return {s.Grid.CellRed[0][0], s.Grid.CellGreen[0][0], s.Grid.CellBlue[0][0]};
}

TEST(Fold, ReflectsIntoAtMostOne) {
  const ext cases[][2] = {
      {12, -2}, {10, 0},        {7, 1},      {1, 1},   {-0.5L, -0.5L}, {2.5L, 0.5L},
      {5, 1},   {0, 0},         {9.25L, 0.75L}, {3, 1}, {100, -90},     {1.0000001L, 0.9999999L},
  };
  for (const auto& c : cases) EXPECT_TRUE(NearL(Fold(c[0]), c[1], 1e-17L)) << "fold of " << c[0];
  EXPECT_TRUE(NearL(Fold(4.3L), 0.3L, 1e-17L));
}

// In 0..10 the fold is the distance to the nearest even integer.
TEST(Fold, DistanceToNearestEvenInZeroToTen) {
  for (int k = 0; k <= 10000; ++k) {
    const ext x = k / 1000.0L;
    const ext even = 2.0L * std::nearbyint(x / 2.0L);
    ASSERT_TRUE(NearL(Fold(x), std::fabs(x - even), 1e-17L)) << "x = " << D(x);
  }
}

TEST(ColourModes, ExamplesAndPostSteps) {
  struct Case {
    int mode;
    ext u, v, w;
    Rgb want;
  };
  const Case cases[] = {
      // 1: absolute values; the fold then reflects 2.5 and 7.
      {1, -0.3L, 2.5L, -7, {0.3L, 0.5L, 1}},
      {1, 12, 0, 0, {-2, 0, 0}},
      // 2: sqrt(|x| + 0.000001).
      {2, 0, 0.25L, -0.81L, {0.001L, std::sqrt(0.250001L), std::sqrt(0.810001L)}},
      // 3: non-positive values are floored to 0.00001 before the root.
      {3, -1, 0.5L, -0.5L, {kRootFloor, 2 - std::sqrt(2.75L), kRootFloor}},
      // 4: sqrt(U) when U > 0, else sqrt(0.00001); 0 counts as not above 0.
      {4, 0.25L, -1, 4, {0.5L, kRootFloor, 0}},
      {4, 0, 0.64L, 9, {kRootFloor, 0.8L, 1}},
      // 5: a non-positive x becomes (x/5)^2, so it ends as |x|/5.
      {5, -2, 0, 0, {0.4L, 0.8L, 0.8L}},
      {5, 1, 0, 0, {1, 0.2L, 0.2L}},
      // 6: (V*W)^2 + U and its rotations.
      {6, 0.25L, 1, -1, {2 - std::sqrt(1.25L), 2 - std::sqrt(1.0625L), kRootFloor}},
      // 7: (U+1)(V+1) and its rotations.
      {7, 0, 0, -2, {1, kRootFloor, kRootFloor}},
      {7, 0.21L, -0.1L, 0, {2 - std::sqrt(1.089L), std::sqrt(0.9L), 2 - std::sqrt(1.21L)}},
      // 8: (U+1)(V+1)W and its rotations.
      {8, 1, 0, 0.25L, {std::sqrt(0.5L), 2 - std::sqrt(1.25L), kRootFloor}},
      // 9: the floor is 0, not 0.00001.
      {9, -1, 0, 0, {0, 0, 0}},
      {9, 0.25L, 1, -1, {0, std::sqrt(0.75L), 0}},
      // 10: one root for all three: sqrt(25.000001) folds to 0.9999999...
      {10, 3, 4, 0, {6 - std::sqrt(25.000001L), 6 - std::sqrt(25.000001L), 6 - std::sqrt(25.000001L)}},
      {10, 0, 0, 0, {0.001L, 0.001L, 0.001L}},
  };
  SaverState& s = FreshState();
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " (" + std::to_string(D(c.u)) + ", " +
                 std::to_string(D(c.v)) + ", " + std::to_string(D(c.w)) + ")");
    const Rgb got = ColourOf(s, c.mode, c.u, c.v, c.w);
    EXPECT_TRUE(NearL(got.r, c.want.r, 1e-17L));
    EXPECT_TRUE(NearL(got.g, c.want.g, 1e-17L));
    EXPECT_TRUE(NearL(got.b, c.want.b, 1e-17L));
  }
  EXPECT_TRUE(NearL(ColourOf(s, 10, 3, 4, 0).r, 0.9999999L, 2e-15L));  // 0.999999900000001
}

// A Color outside 1..10 computes nothing: the last colours stand (0 in a
// fresh state), the fold leaves them as they are.
TEST(ColourModes, OutOfRangeKeepsThePreviousColours) {
  for (int mode : {0, 11, -1, 1000}) {
    SCOPED_TRACE(mode);
    SaverState& s = FreshState();
    EXPECT_EQ(ColourOf(s, mode, 0.7L, -3, 2).r, 0.0L);
    s.Grid.CellRed[0][0] = 0.3L;
    s.Grid.CellGreen[0][0] = 0.6L;
    s.Grid.CellBlue[0][0] = -0.9L;
    const Rgb got = ColourOf(s, mode, 0.7L, -3, 2);
    EXPECT_EQ(got.r, 0.3L);
    EXPECT_EQ(got.g, 0.6L);
    EXPECT_EQ(got.b, -0.9L);
  }
}

// U, V and W are the rows of the matrix applied to (PatternA, B, C): with a
// permutation whose transpose is a different permutation, the colours show
// which one was applied.
TEST(ColourModes, RotationUsesTheMatrixRows) {
  SaverState& s = FreshState();
  s.Settings.Algoritm = 7;
  s.Settings.Color = 4;
  s.RotationMatrix = {0, 0, 1, 1, 0, 0, 0, 1, 0};  // U = PC, V = PA, W = PB
  s.Grid.PatternA[2][3] = 0.04L;
  s.Grid.PatternB[2][3] = 0.09L;
  s.Grid.PatternC[2][3] = 0.16L;
  ColourCell(s, 2, 3);
  EXPECT_TRUE(NearL(s.Grid.CellRed[2][3], 0.4L, 1e-18L));
  EXPECT_TRUE(NearL(s.Grid.CellGreen[2][3], 0.2L, 1e-18L));
  EXPECT_TRUE(NearL(s.Grid.CellBlue[2][3], 0.3L, 1e-18L));

  // A general matrix: each of U, V, W is its row's dot product.
  s.RotationMatrix = {0.5L, -0.25L, 0.125L, 0.2L, 0.3L, -0.1L, -0.6L, 0.1L, 0.9L};
  s.Settings.Color = 1;
  s.Grid.PatternA[2][3] = 0.8L;
  s.Grid.PatternB[2][3] = -0.4L;
  s.Grid.PatternC[2][3] = 0.2L;
  ColourCell(s, 2, 3);
  EXPECT_TRUE(NearL(s.Grid.CellRed[2][3], 0.525L, 1e-18L));   // 0.4 + 0.1 + 0.025
  EXPECT_TRUE(NearL(s.Grid.CellGreen[2][3], 0.02L, 1e-18L));  // 0.16 - 0.12 - 0.02
  EXPECT_TRUE(NearL(s.Grid.CellBlue[2][3], 0.34L, 1e-18L));   // |-0.48 - 0.04 + 0.18|
}

// The live patterns written out from their definitions, to check the heart
// against: which value each line reads is the point.
struct Live {
  ext u, v, w;
};

Live LivePattern2(ext x, ext y, ext wa, ext wb) {
  ext a[4], b[4], c[4];
  a[0] = 2 * x;
  b[0] = 2 * y;
  c[0] = std::sqrt(a[0] * a[0] * (b[0] * b[0]) + 0.01L);
  for (int k = 0; k < 3; ++k) {
    const ext da = (b[k] * b[k] + a[k]) * (b[k] * b[k] + a[k]) + c[0];
    const ext db = (a[k] * a[k] + b[k]) * (a[k] * a[k] + b[k]) + c[0];
    a[k + 1] = a[k] / da + wa;
    b[k + 1] = b[k] / db + wb;  // reads a[k], not a[k+1]
    c[k + 1] = 0.3L * std::log(a[k + 1] * a[k + 1] + b[k + 1] * b[k + 1] + 0.1L);
  }
  return {c[3], c[2], c[1]};
}

Live LivePattern4(ext x, ext y, ext wa, ext wb) {
  ext a[4], b[4], c[4];
  a[0] = 2 * x;
  b[0] = 2 * y;
  c[0] = 0.3L * std::log(a[0] * a[0] + b[0] * b[0] + 0.1L);
  for (int k = 0; k < 3; ++k) {
    a[k + 1] = wa - std::sin(a[k]) / (std::fabs(c[k]) + 0.3L);
    b[k + 1] = wb - std::sin(b[k]) / (std::fabs(c[k]) + 0.3L);
    c[k + 1] = 0.2L * std::log(a[k + 1] * a[k + 1] + b[k + 1] * b[k + 1] + 0.01L);
  }
  return {c[3], c[2], c[1]};
}

// At X = Y = 0 the first step gives SeqA[1] = WaveA and SeqB[1] = WaveB, so
// W = SeqC[1] follows from the waves alone.
TEST(LivePatterns, FirstStepAtTheOrigin) {
  SaverState& s = FreshState();
  s.Settings.Color = 1;  // |U|, |V|, |W|
  s.WaveA = 0.5L;
  s.WaveB = -0.5L;
  s.Grid.CellX[0][0] = 0;
  s.Grid.CellY[0][0] = 0;
  s.Settings.Algoritm = 2;
  ColourCell(s, 0, 0);
  EXPECT_TRUE(NearL(s.Grid.CellBlue[0][0], -0.3L * std::log(0.6L), 1e-17L));
  s.Settings.Algoritm = 4;
  ColourCell(s, 0, 0);
  EXPECT_TRUE(NearL(s.Grid.CellBlue[0][0], -0.2L * std::log(0.51L), 1e-17L));
}

TEST(LivePatterns, MatchTheirDefinitions) {
  const ext points[][2] = {{0.3L, -0.2L}, {-0.45L, 0.5L}, {0.75L, 0.1L}, {-0.07L, -0.33L}};
  const ext waves[][2] = {{0.5L, -0.5L}, {0.0L, 0.0L}, {1.9L, -1.3L}, {-0.4L, 0.8L}};
  for (int pattern : {2, 4}) {
    for (const auto& p : points) {
      for (const auto& wv : waves) {
        SCOPED_TRACE("pattern " + std::to_string(pattern) + " at " + std::to_string(D(p[0])) +
                     "," + std::to_string(D(p[1])) + " waves " + std::to_string(D(wv[0])) + "," +
                     std::to_string(D(wv[1])));
        SaverState& s = FreshState();
        s.Settings.Algoritm = pattern;
        s.Settings.Color = 1;
        s.WaveA = wv[0];
        s.WaveB = wv[1];
        s.Grid.CellX[4][5] = p[0];
        s.Grid.CellY[4][5] = p[1];
        // The rotated pattern values play no part for the live patterns.
        s.RotationMatrix = {3, 1, 4, 1, 5, 9, 2, 6, 5};
        s.Grid.PatternA[4][5] = 7;
        s.Grid.PatternB[4][5] = -8;
        s.Grid.PatternC[4][5] = 9;
        ColourCell(s, 4, 5);
        const Live want = pattern == 2 ? LivePattern2(p[0], p[1], wv[0], wv[1])
                                       : LivePattern4(p[0], p[1], wv[0], wv[1]);
        EXPECT_TRUE(NearL(s.Grid.CellRed[4][5], Fold(std::fabs(want.u)), 1e-16L));
        EXPECT_TRUE(NearL(s.Grid.CellGreen[4][5], Fold(std::fabs(want.v)), 1e-16L));
        EXPECT_TRUE(NearL(s.Grid.CellBlue[4][5], Fold(std::fabs(want.w)), 1e-16L));
      }
    }
  }
}

struct ReliefCase {
  int mode;
  ext r, g, b, jitter;
  ext want;
};

ext ReliefOf(SaverState& s, const ReliefCase& c) {
  s.Settings.Bright = c.mode;
  s.Grid.CellRed[1][2] = c.r;
  s.Grid.CellGreen[1][2] = c.g;
  s.Grid.CellBlue[1][2] = c.b;
  s.Grid.CellJitter[1][2] = c.jitter;
  ReliefCell(s, 1, 2);
  return s.Grid.CellZ[1][2];
}

TEST(ReliefModes, Examples) {
  const ext sin14 = std::sin(1.4L * 3.14159265358979323846264338327950288L);  // sin(2pi * 0.7)
  const ReliefCase cases[] = {
      // Black with jitter 0.02: only the jitter share is left.
      {1, 0, 0, 0, 0.02L, 0.02L},  {2, 0, 0, 0, 0.02L, 0.01L},  {3, 0, 0, 0, 0.02L, 0.004L},
      {4, 0, 0, 0, 0.02L, 0.02L},  {5, 0, 0, 0, 0.02L, 0.01L},  {6, 0, 0, 0, 0.02L, 0.004L},
      {7, 0, 0, 0, 0.02L, 0.002L}, {8, 0, 0, 0, 0.02L, 0},       {9, 0, 0, 0, 0.02L, 0},
      {10, 0, 0, 0, 0.02L, 0},
      // S = 0.25 gives the top of the ripple, S = 0.5 the top of mode 8.
      {1, 0.25L, 0, 0, 0, 1.0L / 30},  {2, 0, 0.25L, 0, 0, 1.0L / 30},
      {3, 0, 0, 0.25L, 0, 1.0L / 30},  {8, 0.2L, 0.2L, 0.1L, 0, 1},
      // S = 0.7 with jitter 0.01.
      {1, 0.3L, 0.3L, 0.1L, 0.01L, sin14 / 30 + 0.01L},
      {2, 0.3L, 0.3L, 0.1L, 0.01L, sin14 / 30 + 0.005L},
      {3, 0.3L, 0.3L, 0.1L, 0.01L, sin14 / 30 + 0.002L},
      {4, 0.3L, 0.3L, 0.1L, 0.01L, 0.2L + 0.01L},
      {5, 0.3L, 0.3L, 0.1L, 0.01L, 0.2L + 0.005L},
      {6, 0.3L, 0.3L, 0.1L, 0.01L, 0.2L + 0.002L},
      {7, 0.3L, 0.3L, 0.1L, 0.01L, 0.2L + 0.001L},
      {9, 0.3L, 0.3L, 0.1L, 0.01L, 0.2L},
      // Mode 10 is the smallest component.
      {10, 0.9L, 0.2L, 0.2L, 0.01L, 0.2L},  {10, 0.5L, 0.5L, 0.5L, 0, 0.5L},
      {10, 0.1L, 0.7L, 0.1L, 0, 0.1L},      {10, 0.3L, 0.2L, 0.1L, 0, 0.1L},
      {10, 0.3L, -0.2L, 0.1L, 0, -0.2L},
      // A negative colour carries through.
      {9, -2, 0, 0, 0.01L, -2 / 3.5L},
      // The highest point of mode 4.
      {4, 1, 1, 1, 99 / 3500.0L, 3 / 3.5L + 99 / 3500.0L},
  };
  SaverState& s = FreshState();
  for (const ReliefCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " rgb " + std::to_string(D(c.r)) + "," +
                 std::to_string(D(c.g)) + "," + std::to_string(D(c.b)));
    EXPECT_TRUE(NearL(ReliefOf(s, c), c.want, 1e-17L));
  }
}

TEST(ReliefModes, OutOfRangeKeepsThePreviousHeight) {
  for (int mode : {0, 11, -4}) {
    SCOPED_TRACE(mode);
    SaverState& s = FreshState();
    EXPECT_EQ(ReliefOf(s, {mode, 0.5L, 0.5L, 0.5L, 0.02L, 0}), 0.0L);
    s.Grid.CellZ[1][2] = 0.123L;
    EXPECT_EQ(ReliefOf(s, {mode, 0.5L, 0.5L, 0.5L, 0.02L, 0}), 0.123L);
  }
}

}  // namespace
}  // namespace velorin
