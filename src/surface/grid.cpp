/*
 * Grows the ten cell arrays together inside one zeroed block, keeping existing values.
 */
#include "surface/grid.h"

#include <algorithm>

namespace velorin {

void SurfaceGrid::Reserve(std::int32_t lastRow, std::int32_t lastCol) {
  const std::int32_t rows = std::min(lastRow, kMaxGridRows) + 1;
  const std::int32_t cols = std::min(lastCol, kMaxGridCols) + 1;
  if (rows <= rows_ && cols <= cols_) return;
  // Each dimension keeps its larger size: 11x21 cells asked for 6x31 become 11x31.
  const std::int32_t newRows = std::max(rows, rows_);
  const std::int32_t newCols = std::max(cols, cols_);
  const std::size_t perArray = static_cast<std::size_t>(newRows) * newCols;
  std::unique_ptr<ext[]> storage(new ext[perArray * kArrays]());
  CellArray* const arrays[kArrays] = {&CellX,   &CellY,     &CellZ,    &CellJitter, &CellRed,
                                      &CellGreen, &CellBlue, &PatternA, &PatternB,   &PatternC};
  for (int a = 0; a < kArrays; ++a) {
    CellArray& cells = *arrays[a];
    ext* data = storage.get() + perArray * a;
    for (std::int32_t i = 0; i < rows_; ++i) {
      // Copied row by row because the stride may change.
      std::copy(cells[i], cells[i] + cols_, data + static_cast<std::size_t>(i) * newCols);
    }
    cells.data_ = data;
    cells.stride_ = newCols;
  }
  // Replaced last, since the loop still reads the old block. Row pointers taken before this dangle
  // afterwards.
  storage_ = std::move(storage);
  rows_ = newRows;
  cols_ = newCols;
}

}  // namespace velorin
