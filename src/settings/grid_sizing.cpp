/*
 * Turns a picture size and a Detail setting into the last row and column indices of a grid. Rows
 * come first, from the picture's height or as a fixed 50. Columns then follow from the row count
 * already bounded, so cells keep their proportions even where the row cap applies.
 */
#include "settings/grid_sizing.h"

#include <algorithm>
#include <cmath>

#include "settings/settings_table.h"
#include "surface/grid.h"

namespace velorin {

// floor keeps frac in [0, 1) for negative values too. Ties go to the even neighbour: 2.5 gives 2,
// 3.5 gives 4, and -1.5 has floor -2, which is even, so -2.
std::int64_t RoundHalfEven(ext value) {
  const ext lower = std::floor(value);
  const ext frac = value - lower;
  auto n = static_cast<std::int64_t>(lower);
  if (frac > 0.5_x) return n + 1;
  if (frac < 0.5_x) return n;
  return (n % 2 == 0) ? n : n + 1;
}

std::int32_t ClampDetail(std::int32_t detail) {
  const SettingSpec& range = SpecOf(kFieldDetail);
  return std::clamp(detail, range.low, range.high);
}

namespace {

std::int32_t Bound(std::int64_t v, std::int32_t hi) {
  if (v < 1) return 1;  // a grid needs one cell to cover the picture
  if (v > hi) return hi;
  return static_cast<std::int32_t>(v);
}

// Columns in proportion to rows: the product in integers, then a real
// division. A picture without height keeps one column.
std::int64_t ProportionalCols(std::int32_t rows, std::int32_t w, std::int32_t h) {
  if (h <= 0 || w <= 0) return 1;
  // Widened before multiplying, so the product can't overflow 32 bits.
  const std::int64_t product = static_cast<std::int64_t>(rows) * w;
  return RoundHalfEven(static_cast<ext>(product) / static_cast<ext>(h));
}

GridSize ByDivisor(std::int32_t w, std::int32_t h, std::int32_t divisor, std::int32_t rowCap) {
  GridSize g;
  g.rows = Bound(RoundHalfEven(static_cast<ext>(h) / static_cast<ext>(divisor)), rowCap);
  g.cols = Bound(ProportionalCols(g.rows, w, h), kMaxGridCols);
  return g;
}

}  // namespace

GridSize SaverGridSize(std::int32_t w, std::int32_t h, std::int32_t detail) {
  // The clamp to 1..20 keeps the divisor within 3..22, never zero. With Detail 18, a 1920 x 1080
  // view divides by 5: 216 rows, then 216 * 1920 / 1080 = 384 columns.
  return ByDivisor(w, h, 23 - ClampDetail(detail), kMaxGridRows);
}

GridSize SettingsGridSize(std::int32_t w, std::int32_t h, std::int32_t detail) {
  return ByDivisor(w, h, 21 - ClampDetail(detail), kMaxGridRows);
}

GridSize PreviewGridSize(std::int32_t w, std::int32_t h) {
  GridSize g;
  g.rows = 50;
  g.cols = Bound(ProportionalCols(50, w, h), kMaxGridCols);
  return g;
}

}  // namespace velorin
