// The per-point pass: every point's colour (colour mode, then the fold) and
// height (relief mode). The pattern, colour and relief modes are chosen once
// per frame and each row is done kernel by kernel (triples, then colours,
// then heights), so the inner loops carry no mode tests. The tests keep a
// plain point-by-point copy of these formulas and check this pass against
// it bit for bit.
#include <array>
#include <utility>
#include <vector>

#include "render/frame.h"
#include "surface/worker_pool.h"

namespace velorin {

namespace {

struct RowScratch {
  ext u[kMaxGridCols + 1];
  ext v[kMaxGridCols + 1];
  ext w[kMaxGridCols + 1];
};

void LivePattern2Row(const SaverState& s, std::int32_t i, std::int32_t n, RowScratch& t) {
  const ext waveA = s.WaveA, waveB = s.WaveB;
  const ext* xs = s.Grid.CellX[i];
  const ext* ys = s.Grid.CellY[i];
  for (std::int32_t j = 0; j < n; ++j) {
    ext a = 2.0_x * xs[j];
    ext b = 2.0_x * ys[j];
    const ext c0 = Sqrt(Sq(a) * Sq(b) + 0.01_x);
    ext c[4];
    for (int k = 0; k < 3; ++k) {
      const ext a1 = a / (Sq(Sq(b) + a) + c0) + waveA;
      const ext b1 = b / (Sq(Sq(a) + b) + c0) + waveB;
      a = a1;
      b = b1;
      c[k + 1] = 0.3_x * Ln(Sq(a) + Sq(b) + 0.1_x);
    }
    t.u[j] = c[3];
    t.v[j] = c[2];
    t.w[j] = c[1];
  }
}

// The first step's sines are of 2X and 2Y alone: kept per column in `memo`
// (for the very X they were made from) and per row.
void LivePattern4Row(const SaverState& s, std::int32_t i, std::int32_t n, RowScratch& t,
                     ColumnTerms& memo) {
  const ext waveA = s.WaveA, waveB = s.WaveB;
  const ext* xs = s.Grid.CellX[i];
  const ext* ys = s.Grid.CellY[i];
  ColumnTerms::Set& set = memo.ForRow(i);
  bool haveY = false;
  ext lastY = 0, sinB = 0;
  for (std::int32_t j = 0; j < n; ++j) {
    const ext X = xs[j];
    const ext Y = ys[j];
    ext a = 2.0_x * X;
    ext b = 2.0_x * Y;
    if (!set.valid[j] || !(set.x[j] == X)) {
      set.x[j] = X;
      set.first[j] = Sin(a);
      set.valid[j] = 1;
    }
    if (!haveY || !(lastY == Y)) {
      lastY = Y;
      sinB = Sin(b);
      haveY = true;
    }
    ext c[4];
    c[0] = 0.3_x * Ln(Sq(a) + Sq(b) + 0.1_x);
    for (int k = 0; k < 3; ++k) {
      const ext d = Abs(c[k]) + 0.3_x;
      a = waveA - (k == 0 ? set.first[j] : Sin(a)) / d;
      b = waveB - (k == 0 ? sinB : Sin(b)) / d;
      c[k + 1] = 0.2_x * Ln(Sq(a) + Sq(b) + 0.01_x);
    }
    t.u[j] = c[3];
    t.v[j] = c[2];
    t.w[j] = c[1];
  }
}

inline ext FloorThenRoot(ext x, ext floor) { return Sqrt(x > 0.0_x ? x : floor); }
inline ext NegativeFifthThenRoot(ext x) { return Sqrt(x > 0.0_x ? x : Sq(x / 5.0_x)); }

// Colour modes: (U, V, W) to (r, g, b) before the fold. Mode 0 stands for
// any Color outside 1..10, which keeps the last colours.
template <int Mode>
inline void Colour(ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
  if constexpr (Mode == 1) {
    r = Abs(U); gr = Abs(V); b = Abs(W);
  } else if constexpr (Mode == 2) {
    r = Sqrt(Abs(U) + 0.000001_x);
    gr = Sqrt(Abs(V) + 0.000001_x);
    b = Sqrt(Abs(W) + 0.000001_x);
  } else if constexpr (Mode == 3) {
    r = FloorThenRoot(Sq(V + W) + U, 0.00001_x);
    gr = FloorThenRoot(Sq(W + U) + V, 0.00001_x);
    b = FloorThenRoot(Sq(U + V) + W, 0.00001_x);
  } else if constexpr (Mode == 4) {
    r = FloorThenRoot(U, 0.00001_x);
    gr = FloorThenRoot(V, 0.00001_x);
    b = FloorThenRoot(W, 0.00001_x);
  } else if constexpr (Mode == 5) {
    r = NegativeFifthThenRoot(U - Sq(V + W));
    gr = NegativeFifthThenRoot(V - Sq(W + U));
    b = NegativeFifthThenRoot(W - Sq(U + V));
  } else if constexpr (Mode == 6) {
    r = FloorThenRoot(Sq(V * W) + U, 0.00001_x);
    gr = FloorThenRoot(Sq(W * U) + V, 0.00001_x);
    b = FloorThenRoot(Sq(U * V) + W, 0.00001_x);
  } else if constexpr (Mode == 7) {
    r = FloorThenRoot((U + 1.0_x) * (V + 1.0_x), 0.00001_x);
    gr = FloorThenRoot((V + 1.0_x) * (W + 1.0_x), 0.00001_x);
    b = FloorThenRoot((W + 1.0_x) * (U + 1.0_x), 0.00001_x);
  } else if constexpr (Mode == 8) {
    r = FloorThenRoot((U + 1.0_x) * (V + 1.0_x) * W, 0.00001_x);
    gr = FloorThenRoot((V + 1.0_x) * (W + 1.0_x) * U, 0.00001_x);
    b = FloorThenRoot((W + 1.0_x) * (U + 1.0_x) * V, 0.00001_x);
  } else if constexpr (Mode == 9) {
    r = FloorThenRoot(V * W + U, 0.0_x);
    gr = FloorThenRoot(W * U + V, 0.0_x);
    b = FloorThenRoot(U * V + W, 0.0_x);
  } else if constexpr (Mode == 10) {
    r = Sqrt(((Sq(U) + Sq(V)) + Sq(W)) + 0.000001_x);
    gr = r;
    b = r;
  }
}

// Relief modes: the height from S, J and the colour. Mode 0 stands for any
// Bright outside 1..10, which keeps the last height.
template <int Mode>
inline ext Relief(ext S, ext J, ext r, ext gr, ext b, ext last) {
  if constexpr (Mode == 1) return Sin(k2Pi * S) / 30.0_x + J;
  if constexpr (Mode == 2) return Sin(k2Pi * S) / 30.0_x + 0.5_x * J;
  if constexpr (Mode == 3) return Sin(k2Pi * S) / 30.0_x + 0.2_x * J;
  if constexpr (Mode == 4) return S / 3.5_x + J;
  if constexpr (Mode == 5) return 0.5_x * J + S / 3.5_x;
  if constexpr (Mode == 6) return 0.2_x * J + S / 3.5_x;
  if constexpr (Mode == 7) return 0.1_x * J + S / 3.5_x;
  if constexpr (Mode == 8) return Sin(kPi * S);
  if constexpr (Mode == 9) return S / 3.5_x;
  if constexpr (Mode == 10) {
    ext lo = r;
    if (gr < lo) lo = gr;
    if (b < lo) lo = b;
    return lo;
  }
  return last;
}

// Colour folded back towards 0..1: each reflection at 5, 4, 3, 2, 1 in turn.
inline ext Fold(ext value) {
  if (value > 5.0_x) value = 10.0_x - value;
  if (value > 4.0_x) value = 8.0_x - value;
  if (value > 3.0_x) value = 6.0_x - value;
  if (value > 2.0_x) value = 4.0_x - value;
  if (value > 1.0_x) value = 2.0_x - value;
  return value;
}

// One row, colour and height per point, the two modes fixed at compile
// time. The triple is the rotated pattern values, or for the live patterns
// the row's triples computed before.
template <int ColourMode, int ReliefMode, bool Rotate>
void FinishRow(const SaverState& s, SurfaceGrid& g, std::int32_t i, std::int32_t n,
               const RowScratch& t) {
  const RotationMatrixT m = s.RotationMatrix;
  const ext* pa = g.PatternA[i];
  const ext* pb = g.PatternB[i];
  const ext* pc = g.PatternC[i];
  ext* red = g.CellRed[i];
  ext* green = g.CellGreen[i];
  ext* blue = g.CellBlue[i];
  ext* z = g.CellZ[i];
  const ext* jitter = g.CellJitter[i];
  for (std::int32_t j = 0; j < n; ++j) {
    ext r, gr, b;
    if constexpr (ColourMode == 0) {
      r = red[j];
      gr = green[j];
      b = blue[j];
    } else if constexpr (Rotate) {
      const ext U = m.M11 * pa[j] + m.M12 * pb[j] + m.M13 * pc[j];
      const ext V = m.M21 * pa[j] + m.M22 * pb[j] + m.M23 * pc[j];
      const ext W = m.M31 * pa[j] + m.M32 * pb[j] + m.M33 * pc[j];
      Colour<ColourMode>(U, V, W, r, gr, b);
    } else {
      Colour<ColourMode>(t.u[j], t.v[j], t.w[j], r, gr, b);
    }
    r = Fold(r);
    gr = Fold(gr);
    b = Fold(b);
    red[j] = r;
    green[j] = gr;
    blue[j] = b;
    if constexpr (ReliefMode != 0) z[j] = Relief<ReliefMode>((r + gr) + b, jitter[j], r, gr, b, z[j]);
  }
}

using RowFinisher = void (*)(const SaverState&, SurfaceGrid&, std::int32_t, std::int32_t,
                             const RowScratch&);

template <bool Rotate, int ColourMode, int... ReliefModes>
constexpr std::array<RowFinisher, sizeof...(ReliefModes)> ReliefTable(
    std::integer_sequence<int, ReliefModes...>) {
  return {&FinishRow<ColourMode, ReliefModes, Rotate>...};
}

template <bool Rotate, int... ColourModes>
constexpr std::array<std::array<RowFinisher, 11>, sizeof...(ColourModes)> FinisherTable(
    std::integer_sequence<int, ColourModes...>) {
  return {ReliefTable<Rotate, ColourModes>(std::make_integer_sequence<int, 11>{})...};
}

using Finishers = std::array<std::array<std::array<RowFinisher, 11>, 11>, 2>;

// [rotate][colour mode][relief mode], 0 for a mode outside 1..10.
constexpr Finishers kFinishers = {FinisherTable<false>(std::make_integer_sequence<int, 11>{}),
                                  FinisherTable<true>(std::make_integer_sequence<int, 11>{})};

RowFinisher FinisherFor(const SaverSettings& settings, bool rotate) {
  const auto mode = [](std::int32_t v) { return v >= 1 && v <= 10 ? v : 0; };
  return kFinishers[rotate ? 1 : 0][mode(settings.Color)][mode(settings.Bright)];
}

}  // namespace

void ComputePointsFast(SaverState& s, std::int32_t rowBegin, std::int32_t rowEnd,
                       ColumnTerms& memo) {
  ExtendedPrecisionScope precision;
  const std::int32_t n = s.LastCol() + 1;
  const std::int32_t end = rowEnd <= s.LastRow() + 1 ? rowEnd : s.LastRow() + 1;
  if (n <= 0) return;
  RowScratch scratch;
  memo.Fit(n);
  const bool live = s.Settings.Algoritm == 2 || s.Settings.Algoritm == 4;
  const RowFinisher finish = FinisherFor(s.Settings, !live);
  for (std::int32_t i = rowBegin < 0 ? 0 : rowBegin; i < end; ++i) {
    // Patterns 2 and 4 replace the rotated triple, so it is not formed.
    switch (s.Settings.Algoritm) {
      case 2: LivePattern2Row(s, i, n, scratch); break;
      case 4: LivePattern4Row(s, i, n, scratch, memo); break;
      default: break;  // rotated inside the row's kernel
    }
    finish(s, s.Grid, i, n, scratch);
  }
}

void PrepareFrameFast(SaverState& s, WorkerPool& pool) {
  AdvancePhases(s);
  BuildRotationMatrix(s);
  std::vector<ColumnTerms> memos(static_cast<std::size_t>(pool.Threads()));
  pool.ParallelFor(s.LastRow() + 1, kPointRowBlock,
                   [&s, &memos](std::int32_t begin, std::int32_t end, int worker) {
                     ComputePointsFast(s, begin, end, memos[static_cast<std::size_t>(worker)]);
                   });
}

}  // namespace velorin
