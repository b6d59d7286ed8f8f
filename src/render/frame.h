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

// The per-point pass over rows [rowBegin, rowEnd), cut to the grid: each
// point coloured from its rotated pattern triple (or live pattern 2's or
// 4's), the colour mode and the fold, then lifted by the relief mode from
// that colour and its jitter. A Color or Bright outside 1..10 keeps the last
// colours or height. Rows are independent of one another; `memo` keeps
// terms of a point's X alone between the rows one thread does.
void ComputePointsFast(SaverState& s, std::int32_t rowBegin, std::int32_t rowEnd,
                       ColumnTerms& memo);

// Rows per block when the fast pass is split across threads.
constexpr std::int32_t kPointRowBlock = 8;

// The CPU side of a frame: AdvancePhases, BuildRotationMatrix and the
// per-point pass over every row, split across the pool's threads; the same
// values for any number of threads.
void PrepareFrameFast(SaverState& s, WorkerPool& pool);

}  // namespace velorin
