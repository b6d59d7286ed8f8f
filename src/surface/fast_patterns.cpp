// The pattern pass as the saver runs it. Pattern 1, the default, spends
// most of its sines and cosines on X alone or Y alone; here those are
// computed once per distinct X (kept per column) and once per distinct Y,
// and every cell still gets exactly the reference's operations on exactly
// the same operands, so its values are the reference's bit for bit. Other
// patterns go cell by cell as in ComputePattern.
#include "surface/generator.h"

namespace velorin {

namespace {

// Pattern 1 (see Pattern1 in patterns.cpp): per X, sin(pi*a0) and
// cos(a0) + 1.1; per Y, sin(pi*b0) and cos(b0) + 1.1; per cell, the rest.
void Pattern1Rows(SurfaceState& s, std::int32_t rowBegin, std::int32_t rowEnd,
                  ColumnTerms& memo) {
  SurfaceGrid& g = s.Grid;
  const std::int32_t lastCol = s.LastCol();
  memo.Fit(lastCol + 1);
  bool haveY = false;
  ext lastY = 0, sinB = 0, denB = 0;
  for (std::int32_t i = rowBegin; i < rowEnd; ++i) {
    // Even and odd rows are shifted apart, so each keeps a set of its own.
    ColumnTerms::Set& set = memo.ForRow(i);
    const ext* xs = g.CellX[i];
    const ext* ys = g.CellY[i];
    ext* outA = g.PatternA[i];
    ext* outB = g.PatternB[i];
    ext* outC = g.PatternC[i];
    for (std::int32_t j = 0; j <= lastCol; ++j) {
      const ext X = xs[j];
      const ext Y = ys[j];
      if (!set.valid[j] || !(set.x[j] == X)) {
        const ext a0 = Sin(k4Pi * Abs(X));
        set.x[j] = X;
        set.first[j] = Sin(kPi * a0);
        set.second[j] = Cos(a0) + 1.1_x;
        set.valid[j] = 1;
      }
      if (!haveY || !(lastY == Y)) {
        const ext b0 = Sin(k4Pi * Abs(Y));
        lastY = Y;
        sinB = Sin(kPi * b0);
        denB = Cos(b0) + 1.1_x;
        haveY = true;
      }
      const ext c0 = Sin(k4Pi * RadialValue(X, Y));
      outA[j] = set.first[j] / (Cos(c0) + 1.1_x);
      outB[j] = sinB / set.second[j];
      outC[j] = Sin(kPi * c0) / denB;
    }
  }
}

}  // namespace

void PatternRowsFast(SurfaceState& s, std::int32_t algoritm, const PatternContext& ctx,
                     std::int32_t rowBegin, std::int32_t rowEnd, PatternScratch& scratch,
                     ColumnTerms& memo) {
  if (algoritm != 1) {
    PatternRows(s, algoritm, ctx, rowBegin, rowEnd, scratch);
    return;
  }
  if (s.GridRows < 1 || s.GridCols < 1) return;
  ExtendedPrecisionScope precision;
  const std::int32_t end = rowEnd <= s.LastRow() + 1 ? rowEnd : s.LastRow() + 1;
  Pattern1Rows(s, rowBegin < 0 ? 0 : rowBegin, end, memo);
}

}  // namespace velorin
