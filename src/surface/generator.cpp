/*
 * Builds a surface in three ordered steps: cell positions with jitter, the draw of the animation
 * values, then three pattern values per cell. The pattern pass reads the positions the base fill
 * wrote, so the fill must come first. Random draws happen only in the first two steps, on the
 * calling thread and in a fixed order. The pattern pass draws nothing, which lets its rows run on
 * several threads.
 */
#include "surface/generator.h"

#include "surface/worker_pool.h"

namespace velorin {

namespace {

// A grid needs at least one row and one column: the base fill divides by both.
bool HasCells(const SurfaceState& s) { return s.GridRows >= 1 && s.GridCols >= 1; }

}  // namespace

bool HasPatternPass(std::int32_t algoritm) {
  return algoritm >= 1 && algoritm <= 30 && algoritm != 2 && algoritm != 4;
}

void BaseFill(SurfaceState& s) {
  if (!HasCells(s)) return;
  // Must precede LastRow() and LastCol(), which are bounded by the cells the grid has: on a fresh
  // grid both would be -1.
  s.Grid.Reserve(s.GridRows, s.GridCols);
  ExtendedPrecisionScope precision;
  SurfaceGrid& g = s.Grid;
  const std::int32_t lastRow = s.LastRow();
  const std::int32_t lastCol = s.LastCol();
  // A request beyond the capacity is spaced as the capacity, so the points
  // still span -0.5..0.5 and the picture covers its window.
  const ext rows = lastRow;
  const ext cols = lastCol;
  // Even rows move right and odd rows left by a quarter step, so neighbouring rows lie half a step
  // apart. With cols = 4 the step is 0.25 and the shift 0.0625.
  const ext quarter = 1.0_x / (4.0_x * cols);
  for (std::int32_t i = 0; i <= lastRow; ++i) {
    // cos(i*pi) is exactly +1 on even rows and -1 on odd rows.
    const ext shift = (i % 2 == 0) ? quarter : -quarter;
    const ext y = static_cast<ext>(i) / rows - 0.5_x;
    for (std::int32_t j = 0; j <= lastCol; ++j) {
      g.CellX[i][j] = shift + static_cast<ext>(j) / cols - 0.5_x;
      g.CellY[i][j] = y;
      // One draw per cell in row order, giving 0 to 99/3500, about 0.028.
      g.CellJitter[i][j] = static_cast<ext>(s.Random(100)) / 3500.0_x;
    }
  }
}

void DrawAnimation(SurfaceState& s) {
  ExtendedPrecisionScope precision;
  AnimationState& a = s.Animation;
  // The divisors grow with the ranges, so each phase stays just below 2*pi (6.279 at most for
  // PhaseA) in finer steps. Reordering the six draws changes the values a seed gives.
  a.PhaseA = static_cast<ext>(s.Random(6280)) / 1000.0_x;
  a.PhaseB = static_cast<ext>(s.Random(12560)) / 2000.0_x;
  a.PhaseC = static_cast<ext>(s.Random(18840)) / 3000.0_x;
  a.RateA = -0.00012_x - static_cast<ext>(s.Random(400)) / 200000.0_x;
  a.RateB = 0.00013_x + static_cast<ext>(s.Random(500)) / 250000.0_x;
  a.RateC = 0.00014_x + static_cast<ext>(s.Random(600)) / 300000.0_x;
}

PatternContext ContextOf(const SurfaceState& s) {
  PatternContext ctx;
  ctx.PhaseC = s.Animation.PhaseC;
  ctx.WaveA = s.WaveA;
  ctx.WaveB = s.WaveB;
  return ctx;
}

void PatternRows(SurfaceState& s, std::int32_t algoritm, const PatternContext& ctx,
                 std::int32_t rowBegin, std::int32_t rowEnd, PatternScratch& scratch) {
  if (!HasCells(s) || !HasPatternPass(algoritm)) return;
  // The x87 control word belongs to the thread, so it is set here and not left to the caller.
  ExtendedPrecisionScope precision;
  SurfaceGrid& g = s.Grid;
  const std::int32_t lastCol = s.LastCol();
  const std::int32_t end = rowEnd <= s.LastRow() + 1 ? rowEnd : s.LastRow() + 1;
  PatternValues v;
  for (std::int32_t i = rowBegin < 0 ? 0 : rowBegin; i < end; ++i) {
    for (std::int32_t j = 0; j <= lastCol; ++j) {
      const ext x = g.CellX[i][j];
      const ext y = g.CellY[i][j];
      // The result can be ignored: HasPatternPass has already ruled out the numbers that leave v
      // unwritten.
      ComputePattern(algoritm, x, y, RadialValue(x, y), ctx, scratch, v);
      g.PatternA[i][j] = v.A;
      g.PatternB[i][j] = v.B;
      g.PatternC[i][j] = v.C;
    }
  }
}

void PatternPass(SurfaceState& s, std::int32_t algoritm) {
  PatternScratch scratch{};
  PatternRows(s, algoritm, ContextOf(s), 0, s.LastRow() + 1, scratch);
}

void PatternPass(SurfaceState& s, std::int32_t algoritm, const PatternContext& ctx,
                 WorkerPool& pool) {
  if (!HasCells(s) || !HasPatternPass(algoritm)) return;
  // One memo per thread, indexed by worker, so it survives from block to block without being
  // shared.
  std::vector<ColumnTerms> memos(static_cast<std::size_t>(pool.Threads()));
  pool.ParallelFor(s.LastRow() + 1, 4, [&](std::int32_t begin, std::int32_t end, int worker) {
    PatternScratch scratch;
    PatternRowsFast(s, algoritm, ctx, begin, end, scratch,
                    memos[static_cast<std::size_t>(worker)]);
  });
}

void GenerateSurface(SurfaceState& s, std::int32_t algoritm, WorkerPool& pool) {
  BaseFill(s);
  DrawAnimation(s);
  PatternPass(s, algoritm, ContextOf(s), pool);
}

void GenerateSurface(SurfaceState& s, std::int32_t algoritm) {
  BaseFill(s);
  DrawAnimation(s);
  PatternPass(s, algoritm);
}

}  // namespace velorin
