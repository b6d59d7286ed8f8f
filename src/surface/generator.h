// Building the surface: base positions, jitter, the animation draw and the
// pattern pass.
#pragma once

#include <cstdint>

#include "surface/column_terms.h"
#include "surface/state.h"

namespace velorin {

class WorkerPool;

// Values other than a cell's own position that a pattern may read.
struct PatternContext {
  ext PhaseC = 0;
  ext WaveA = 0;
  ext WaveB = 0;
};

// What the pattern pass reads of the state as it stands: PhaseC as drawn (or
// set) and the waves.
PatternContext ContextOf(const SurfaceState& s);

struct PatternValues {
  ext A = 0;
  ext B = 0;
  ext C = 0;
};

// The work arrays a pattern uses within one cell. Whoever runs a pattern
// pass owns one, so passes on several threads never share them.
struct PatternScratch {
  ext SeqA[101];
  ext SeqB[101];
  ext SeqC[101];
};

// The radial value every pattern uses; always above zero.
inline ext RadialValue(ext x, ext y) { return Sqrt((x * x + y * y) + 0.000001_x) / 1.42_x; }

// Computes pattern `algoritm` for one cell into `out`, using `scratch`.
// Returns false (and writes nothing) for 2, 4 and numbers outside 1..30,
// which have no generation step.
bool ComputePattern(std::int32_t algoritm, ext x, ext y, ext r, const PatternContext& ctx,
                    PatternScratch& scratch, PatternValues& out);

// Whether `algoritm` has a pattern pass (not 2, 4 or outside 1..30).
bool HasPatternPass(std::int32_t algoritm);

// The three steps of GenerateSurface, callable one by one so that a caller
// can set the animation state between the draw and the pattern pass.
// BaseFill gives the grid its cells first. The pattern pass reads nothing of
// the animation but what `ctx` gives it; the first form takes it from the
// state (ContextOf).
void BaseFill(SurfaceState& s);
void DrawAnimation(SurfaceState& s);
void PatternPass(SurfaceState& s, std::int32_t algoritm);

// The pattern pass over rows [rowBegin, rowEnd) only, with the caller's
// scratch. Rows are independent of one another.
void PatternRows(SurfaceState& s, std::int32_t algoritm, const PatternContext& ctx,
                 std::int32_t rowBegin, std::int32_t rowEnd, PatternScratch& scratch);

// PatternRows as the saver runs it: the same values, with the terms that
// depend on X alone or Y alone made once per distinct X or Y where the
// pattern allows (pattern 1) and kept in `memo` between calls.
void PatternRowsFast(SurfaceState& s, std::int32_t algoritm, const PatternContext& ctx,
                     std::int32_t rowBegin, std::int32_t rowEnd, PatternScratch& scratch,
                     ColumnTerms& memo);

// PatternPass with the rows split across the pool's threads, each with
// scratch of its own, by PatternRowsFast; the same values for any number
// of threads.
void PatternPass(SurfaceState& s, std::int32_t algoritm, const PatternContext& ctx,
                 WorkerPool& pool);

// BaseFill, DrawAnimation, PatternPass. A grid with no rows or no columns
// (GridRows or GridCols below 1) touches no cell; the six animation values
// are still drawn. Requests beyond the capacity are bounded by it.
void GenerateSurface(SurfaceState& s, std::int32_t algoritm);
void GenerateSurface(SurfaceState& s, std::int32_t algoritm, WorkerPool& pool);

}  // namespace velorin
