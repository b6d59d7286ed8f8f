// The cells of the surface: ten per-point arrays, indexed [row][column].
// They are allocated for the grid in use when it is sized, never per frame,
// and only grow: a smaller grid leaves the cells outside its rectangle as
// the larger one left them.
#pragma once

#include <cstdint>
#include <memory>

#include "surface/numeric.h"

namespace velorin {

// Index of the last row and column the grid can hold (601 x 961 cells).
constexpr std::int32_t kMaxGridRows = 600;
constexpr std::int32_t kMaxGridCols = 960;

// One per-point array: row i starts at i * stride.
class CellArray {
 public:
  ext* operator[](std::int32_t row) { return data_ + static_cast<std::ptrdiff_t>(row) * stride_; }
  const ext* operator[](std::int32_t row) const {
    return data_ + static_cast<std::ptrdiff_t>(row) * stride_;
  }

 private:
  friend class SurfaceGrid;
  ext* data_ = nullptr;
  std::int32_t stride_ = 0;
};

class SurfaceGrid {
 public:
  SurfaceGrid() = default;
  SurfaceGrid(const SurfaceGrid&) = delete;
  SurfaceGrid& operator=(const SurfaceGrid&) = delete;

  CellArray CellX;
  CellArray CellY;
  CellArray CellZ;
  CellArray CellJitter;
  CellArray CellRed;
  CellArray CellGreen;
  CellArray CellBlue;
  CellArray PatternA;
  CellArray PatternB;
  CellArray PatternC;

  // Makes room for rows 0..lastRow and columns 0..lastCol, bounded by the
  // capacity. Cells that exist keep their values; new ones are zero.
  void Reserve(std::int32_t lastRow, std::int32_t lastCol);

  // Rows and columns that have cells (0 before the first Reserve).
  std::int32_t RowCount() const { return rows_; }
  std::int32_t ColCount() const { return cols_; }

 private:
  static constexpr int kArrays = 10;

  std::unique_ptr<ext[]> storage_;
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
};

}  // namespace velorin
