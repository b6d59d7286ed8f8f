// Building the surface: base positions, jitter, the animation draw and the
// pattern pass.
#pragma once

#include <cstdint>

#include "surface/state.h"

namespace velorin {

// Values other than a cell's own position that a pattern may read.
struct PatternContext {
  ext PhaseC = 0;
  ext WaveA = 0;
  ext WaveB = 0;
};

struct PatternValues {
  ext A = 0;
  ext B = 0;
  ext C = 0;
};

// The radial value every pattern uses; always above zero.
inline ext RadialValue(ext x, ext y) { return Sqrt((x * x + y * y) + 0.000001L) / 1.42L; }

// Computes pattern `algoritm` for one cell into `out`, using `grid`'s work
// arrays as scratch. Returns false (and writes nothing) for 2, 4 and numbers
// outside 1..30, which have no generation step.
bool ComputePattern(std::int32_t algoritm, ext x, ext y, ext r, const PatternContext& ctx,
                    SurfaceGrid& grid, PatternValues& out);

// The three steps of GenerateSurface, callable one by one so that a caller
// can set the animation state between the draw and the pattern pass.
void BaseFill(SaverState& s);
void DrawAnimation(SaverState& s);
void PatternPass(SaverState& s);

// BaseFill, DrawAnimation, PatternPass. A grid with no rows or no columns
// (GridRows or GridCols below 1) touches no cell; the six animation values
// are still drawn. Requests beyond the capacity are bounded by it.
void GenerateSurface(SaverState& s);

}  // namespace velorin
