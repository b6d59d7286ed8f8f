// One frame of the animation on the CPU: the phases, the rotation, and the
// per-point pass that colours and lifts every grid point.
#pragma once

#include <cstdint>

#include "render/saver_state.h"
#include "surface/column_terms.h"

namespace velorin {

class WorkerPool;

// Moves each phase by Speed*Rate/10 and, when it has left 0..2pi, draws a
// fresh rate pointing back. Draws at most three numbers, A then B then C.
void AdvancePhases(SaverState& s);

// The z-x-z rotation from the three phases, then WaveA and WaveB.
void BuildRotationMatrix(SaverState& s);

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

// The CPU side of a frame: AdvancePhases, BuildRotationMatrix and the
// per-point pass over every row. EmitTriangles follows. This is the
// straightforward form, kept as the reference for the fast one.
void PrepareFrame(SaverState& s);

// The per-point pass as the saver runs it: the same values as ComputePoints,
// with the modes chosen once per frame and one kernel per row. `memo` keeps
// terms of a point's X alone between the rows one thread does.
void ComputePointsFast(SaverState& s, std::int32_t rowBegin, std::int32_t rowEnd,
                       ColumnTerms& memo);

// Rows per block when the fast pass is split across threads.
constexpr std::int32_t kPointRowBlock = 8;

// PrepareFrame with the fast pass split across the pool's threads; the same
// values for any number of threads.
void PrepareFrameFast(SaverState& s, WorkerPool& pool);

}  // namespace velorin
