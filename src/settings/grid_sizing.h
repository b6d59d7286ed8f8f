// How each window sizes the grid from its picture and the Detail setting.
#pragma once

#include <cstdint>

#include "surface/numeric.h"

namespace velorin {

struct GridSize {
  std::int32_t rows;  // GridRows: index of the last row
  std::int32_t cols;  // GridCols: index of the last column
};

// Nearest integer, ties to even, independent of the FPU rounding mode.
std::int64_t RoundHalfEven(ext value);

// Detail as the sizing rules use it: stored values outside the setting's
// range (1..20) come only from an edited registry and are brought into it.
std::int32_t ClampDetail(std::int32_t detail);

// Full-screen window: rows = Round(h / (23 - Detail)) capped at 600,
// cols = Round(rows * w / h), bounded by the grid's 960 columns.
GridSize SaverGridSize(std::int32_t viewWidth, std::int32_t viewHeight, std::int32_t detail);

// Settings window: rows = Round(h / (21 - Detail)), cols = Round(rows * w / h).
GridSize SettingsGridSize(std::int32_t viewWidth, std::int32_t viewHeight, std::int32_t detail);

// Preview: 50 rows whatever the size, cols = Round(50 * w / h).
GridSize PreviewGridSize(std::int32_t viewWidth, std::int32_t viewHeight);

}  // namespace velorin
