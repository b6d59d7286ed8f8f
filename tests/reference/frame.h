// The straightforward CPU side of a frame: every point coloured and lifted on
// its own, the modes tested point by point, on one thread. Its colour, fold
// and relief formulas are deliberately a second, plain copy of those of the
// saver's per-point pass (render/fast_points.cpp): an independent yardstick
// that the fast path is checked against bit for bit, so a slip in either
// copy shows as a difference.
#pragma once

#include <cstdint>

#include "render/frame.h"
#include "render/saver_state.h"

namespace velorin {

// Colour folded back towards 0..1: each reflection at 5, 4, 3, 2, 1 in turn.
ext Fold(ext value);

// Colours point (i, j) for this frame: rotation, live patterns 2 and 4, the
// colour mode and the fold. A Color outside 1..10 keeps the last colours.
void ColourCell(SaverState& s, std::int32_t i, std::int32_t j);

// Gives point (i, j) its height from its colour and jitter. A Bright outside
// 1..10 keeps the last height.
void ReliefCell(SaverState& s, std::int32_t i, std::int32_t j);

// ColourCell then ReliefCell for every point of rows [rowBegin, rowEnd),
// columns ascending. Rows are independent of one another.
void ComputePoints(SaverState& s, std::int32_t rowBegin, std::int32_t rowEnd);

// AdvancePhases, BuildRotationMatrix and ComputePoints over every row.
// EmitTriangles (reference/triangles.h) gives the frame's stream.
void PrepareFrame(SaverState& s);

}  // namespace velorin
