// The CPU side of a frame: its steps and the per-point pass as a function of
// a row range, for the saver's pass and for the plain one it is checked
// against.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reference/frame.h"
#include "render/frame.h"
#include "surface/column_terms.h"
#include "surface/generator.h"
#include "surface/worker_pool.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::FreshState;

constexpr ext kSentinel = -777.0L;

void Generated(SaverState& s, int rows, int cols, int pattern, int colour, int bright) {
  s.DefaultRandom.Seed(99);
  s.GridRows = rows;
  s.GridCols = cols;
  s.Settings = {60, bright, pattern, 18, colour, false};
  s.Grid.Reserve(10, 10);  // room around the grid for cells a pass must leave alone
  GenerateSurface(s);
}

void MarkPerFrameArrays(SaverState& s, int rows, int cols) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      s.Grid.CellRed[i][j] = s.Grid.CellGreen[i][j] = s.Grid.CellBlue[i][j] =
          s.Grid.CellZ[i][j] = kSentinel;
}

bool PerFrameUntouched(const SaverState& s, int i, int j) {
  return s.Grid.CellRed[i][j] == kSentinel && s.Grid.CellGreen[i][j] == kSentinel &&
         s.Grid.CellBlue[i][j] == kSentinel && s.Grid.CellZ[i][j] == kSentinel;
}

bool SamePerFrameValues(const SaverState& a, const SaverState& b, int rows, int cols) {
  for (int i = 0; i <= rows; ++i) {
    const std::size_t n = (cols + 1) * sizeof(ext);
    if (std::memcmp(a.Grid.CellRed[i], b.Grid.CellRed[i], n) != 0 ||
        std::memcmp(a.Grid.CellGreen[i], b.Grid.CellGreen[i], n) != 0 ||
        std::memcmp(a.Grid.CellBlue[i], b.Grid.CellBlue[i], n) != 0 ||
        std::memcmp(a.Grid.CellZ[i], b.Grid.CellZ[i], n) != 0)
      return false;
  }
  return true;
}

// A per-point pass over rows [begin, end); `memo` is the saver's per-thread
// scratch, which the plain pass does not use.
struct Pass {
  const char* name;
  void (*run)(SaverState& s, std::int32_t begin, std::int32_t end, ColumnTerms& memo);
};
const Pass kPasses[] = {
    {"ComputePointsFast",
     [](SaverState& s, std::int32_t b, std::int32_t e, ColumnTerms& memo) {
       ComputePointsFast(s, b, e, memo);
     }},
    {"ComputePoints",
     [](SaverState& s, std::int32_t b, std::int32_t e, ColumnTerms&) { ComputePoints(s, b, e); }},
};

// The CPU side of a whole frame: the saver's, on two threads, and the plain one.
void SaverFrame(SaverState& s) {
  WorkerPool pool(2);
  PrepareFrameFast(s, pool);
}
const struct {
  const char* name;
  void (*run)(SaverState& s);
} kFrames[] = {{"PrepareFrameFast", SaverFrame}, {"PrepareFrame", PrepareFrame}};

// The pass over [rowBegin, rowEnd) writes those rows' points and nothing else.
TEST(PerPointPass, WritesOnlyItsRows) {
  for (const Pass& pass : kPasses) {
    SCOPED_TRACE(pass.name);
    for (int pattern : {9, 4}) {
      SaverState& s = FreshState();
      Generated(s, 6, 5, pattern, 3, 4);
      MarkPerFrameArrays(s, 9, 9);
      BuildRotationMatrix(s);
      ColumnTerms memo;
      pass.run(s, 2, 4, memo);
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
          const bool written = (i == 2 || i == 3) && j <= 5;
          EXPECT_EQ(!PerFrameUntouched(s, i, j), written)
              << "pattern " << pattern << ", point " << i << "," << j;
        }
    }
  }
}

// Every point is independent, so any split of the rows, in any order, gives
// the same bits as one pass over all of them.
TEST(PerPointPass, AnySplitOfRowsGivesTheSameFrame) {
  for (const Pass& pass : kPasses) {
    for (int pattern : {4, 26}) {
      SCOPED_TRACE(std::string(pass.name) + ", pattern " + std::to_string(pattern));
      SaverState& whole = FreshState(nullptr, 0);
      SaverState& split = FreshState(nullptr, 1);
      for (SaverState* s : {&whole, &split}) {
        Generated(*s, 23, 17, pattern, 5, 1);
        AdvancePhases(*s);
        BuildRotationMatrix(*s);
      }
      ColumnTerms wholeMemo, splitMemo;
      pass.run(whole, 0, 24, wholeMemo);
      pass.run(split, 20, 24, splitMemo);
      pass.run(split, 7, 20, splitMemo);
      pass.run(split, 0, 1, splitMemo);
      pass.run(split, 1, 7, splitMemo);
      EXPECT_TRUE(SamePerFrameValues(whole, split, 23, 17));
    }
  }
}

// Ranges reaching outside the grid are cut to it.
TEST(PerPointPass, RangeIsCutToTheGrid) {
  for (const Pass& pass : kPasses) {
    SCOPED_TRACE(pass.name);
    SaverState& s = FreshState();
    Generated(s, 3, 4, 7, 1, 9);
    MarkPerFrameArrays(s, 8, 8);
    BuildRotationMatrix(s);
    ColumnTerms memo;
    pass.run(s, -5, 10000, memo);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        EXPECT_EQ(!PerFrameUntouched(s, i, j), i <= 3 && j <= 4) << "point " << i << "," << j;
  }
}

// A frame is AdvancePhases, BuildRotationMatrix and the pass over every
// row; each point's relief reads the colour just computed for it.
TEST(PrepareFrame, IsTheThreeStepsInOrder) {
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(frame.name);
    SaverState& a = FreshState(nullptr, 0);
    SaverState& b = FreshState(nullptr, 1);
    for (SaverState* s : {&a, &b}) Generated(*s, 9, 14, 21, 3, 9);
    for (int f = 0; f < 3; ++f) {
      frame.run(a);
      AdvancePhases(b);
      BuildRotationMatrix(b);
      ComputePoints(b, 0, 10);
    }
    EXPECT_EQ(0, std::memcmp(&a.Animation, &b.Animation, sizeof(AnimationState)));
    EXPECT_EQ(0, std::memcmp(&a.RotationMatrix, &b.RotationMatrix, sizeof(RotationMatrixT)));
    EXPECT_TRUE(SamePerFrameValues(a, b, 9, 14));
    for (int i = 0; i <= 9; ++i)
      for (int j = 0; j <= 14; ++j) {
        const ext sum = (a.Grid.CellRed[i][j] + a.Grid.CellGreen[i][j]) + a.Grid.CellBlue[i][j];
        ASSERT_EQ(a.Grid.CellZ[i][j], sum / 3.5L);  // Bright 9
      }
  }
}

// Points outside the grid in use keep their per-frame values, including
// when the request is larger than the grid can hold.
TEST(PrepareFrame, LeavesPointsOutsideTheGridAlone) {
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(frame.name);
    SaverState& s = FreshState();
    Generated(s, 5, 7, 13, 3, 4);
    MarkPerFrameArrays(s, 10, 10);
    frame.run(s);
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j)
        EXPECT_EQ(!PerFrameUntouched(s, i, j), i <= 5 && j <= 7) << "point " << i << "," << j;

    s.Grid.Reserve(kMaxGridRows, kMaxGridCols);
    s.GridRows = 700;
    s.GridCols = 2;
    for (int j = 0; j <= kMaxGridCols; ++j) s.Grid.CellRed[0][j] = kSentinel;
    frame.run(s);
    EXPECT_NE(s.Grid.CellRed[600][2], kSentinel);
    EXPECT_EQ(s.Grid.CellRed[0][3], kSentinel);
    EXPECT_EQ(s.Grid.CellRed[0][kMaxGridCols], kSentinel);
  }
}

// Speed 0 freezes the phases, but every frame still recomputes the colours.
TEST(PrepareFrame, SpeedZeroStillRecolours) {
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(frame.name);
    SaverState& s = FreshState();
    Generated(s, 4, 4, 5, 3, 4);
    s.Settings.Speed = 0;
    frame.run(s);
    const ext red = s.Grid.CellRed[2][2];
    const ext z = s.Grid.CellZ[2][2];
    MarkPerFrameArrays(s, 5, 5);
    frame.run(s);
    EXPECT_EQ(s.Grid.CellRed[2][2], red);
    EXPECT_EQ(s.Grid.CellZ[2][2], z);
  }
}

// Colour and relief modes outside 1..10 in a fresh state leave a black, flat
// sheet however many frames are drawn.
TEST(PrepareFrame, OutOfRangeModesLeaveAFlatBlackSheet) {
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(frame.name);
    SaverState& s = FreshState();
    Generated(s, 6, 6, 7, 0, 11);
    for (int f = 0; f < 5; ++f) frame.run(s);
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j) {
        ASSERT_EQ(s.Grid.CellRed[i][j], 0.0L);
        ASSERT_EQ(s.Grid.CellGreen[i][j], 0.0L);
        ASSERT_EQ(s.Grid.CellBlue[i][j], 0.0L);
        ASSERT_EQ(s.Grid.CellZ[i][j], 0.0L);
      }
  }
}

}  // namespace
}  // namespace velorin
