// The cells are allocated for the grid in use: they grow with a larger grid,
// keep their values through the growth, and never pass the capacity.
#include <gtest/gtest.h>

#include "surface/grid.h"

namespace velorin {
namespace {

TEST(SurfaceGridCells, GrowingKeepsEveryCellWhereItWas) {
  SurfaceGrid g;
  EXPECT_EQ(g.RowCount(), 0);
  g.Reserve(2, 3);
  ASSERT_EQ(g.RowCount(), 3);
  ASSERT_EQ(g.ColCount(), 4);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j) {
      g.CellX[i][j] = 10 * i + j;
      g.PatternC[i][j] = -(10 * i + j);
    }
  // More rows but fewer columns: the cells become the union of both.
  g.Reserve(5, 1);
  ASSERT_EQ(g.RowCount(), 6);
  ASSERT_EQ(g.ColCount(), 4);
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 3; ++j) {
      const ext want = i <= 2 ? 10 * i + j : 0;
      EXPECT_EQ(g.CellX[i][j], want) << i << "," << j;
      EXPECT_EQ(g.PatternC[i][j], -want) << i << "," << j;
    }
  // A smaller request frees nothing and moves nothing.
  const ext* row1 = g.CellX[1];
  g.Reserve(1, 1);
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.CellX[1], row1);
}

TEST(SurfaceGridCells, BoundedByTheCapacity) {
  SurfaceGrid g;
  g.Reserve(5000, 2);
  EXPECT_EQ(g.RowCount(), kMaxGridRows + 1);
  EXPECT_EQ(g.ColCount(), 3);
  g.Reserve(3, 70000);
  EXPECT_EQ(g.ColCount(), kMaxGridCols + 1);
  g.CellBlue[kMaxGridRows][kMaxGridCols] = 1;  // the last cell exists
  EXPECT_EQ(g.CellBlue[kMaxGridRows][kMaxGridCols], 1);
}

}  // namespace
}  // namespace velorin
