/*
 * Runs the per-point colour and relief formulas over the grid on the calling thread, after
 * advancing the state they read.
 */
#include "reference/frame.h"

namespace velorin {

void ComputePoints(SaverState& s, std::int32_t rowBegin, std::int32_t rowEnd) {
  ExtendedPrecisionScope precision;
  const std::int32_t lastCol = s.LastCol();
  const std::int32_t end = rowEnd <= s.LastRow() + 1 ? rowEnd : s.LastRow() + 1;
  for (std::int32_t i = rowBegin < 0 ? 0 : rowBegin; i < end; ++i) {
    for (std::int32_t j = 0; j <= lastCol; ++j) {
      ColourCell(s, i, j);
      // Relief is computed from the colours ColourCell has just stored.
      ReliefCell(s, i, j);
    }
  }
}

void PrepareFrame(SaverState& s) {
  AdvancePhases(s);
  BuildRotationMatrix(s);
  ComputePoints(s, 0, s.LastRow() + 1);
}

}  // namespace velorin
