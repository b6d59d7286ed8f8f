// The per-point pass as the saver runs it: the same formulas as ColourCell
// and ReliefCell, in the same order per point, but with the pattern, colour
// and relief modes chosen once per frame and each row done kernel by kernel
// (triples, then colours, then heights), so the inner loops carry no mode
// tests. ColourCell and ReliefCell stay the reference it is checked against.
#include "render/frame.h"
#include "surface/fast_math.h"
#include "surface/worker_pool.h"

namespace velorin {

namespace {

// The transcendental functions the kernels use.
struct InstructionMath {
  static ext Sin(ext x) { return velorin::Sin(x); }
  static ext Ln(ext x) { return velorin::Ln(x); }
};

struct TableMath {
  static ext Sin(ext x) { return FastSin(x); }
  static ext Ln(ext x) { return FastLn(x); }
};

#ifndef VELORIN_FRAME_MATH
#define VELORIN_FRAME_MATH InstructionMath
#endif
using FrameMath = VELORIN_FRAME_MATH;

struct RowScratch {
  ext u[kMaxGridCols + 1];
  ext v[kMaxGridCols + 1];
  ext w[kMaxGridCols + 1];
};

// Rotated pattern values of one row.
void RotateRow(const SaverState& s, std::int32_t i, std::int32_t n, RowScratch& t) {
  const SurfaceGrid& g = s.Grid;
  const RotationMatrixT& m = s.RotationMatrix;
  const ext* pa = g.PatternA[i];
  const ext* pb = g.PatternB[i];
  const ext* pc = g.PatternC[i];
  for (std::int32_t j = 0; j < n; ++j) {
    t.u[j] = m.M11 * pa[j] + m.M12 * pb[j] + m.M13 * pc[j];
    t.v[j] = m.M21 * pa[j] + m.M22 * pb[j] + m.M23 * pc[j];
    t.w[j] = m.M31 * pa[j] + m.M32 * pb[j] + m.M33 * pc[j];
  }
}

void LivePattern2Row(const SaverState& s, std::int32_t i, std::int32_t n, RowScratch& t) {
  const ext waveA = s.WaveA, waveB = s.WaveB;
  const ext* xs = s.Grid.CellX[i];
  const ext* ys = s.Grid.CellY[i];
  for (std::int32_t j = 0; j < n; ++j) {
    ext a = 2.0L * xs[j];
    ext b = 2.0L * ys[j];
    const ext c0 = Sqrt(Sq(a) * Sq(b) + 0.01L);
    ext c[4];
    for (int k = 0; k < 3; ++k) {
      const ext a1 = a / (Sq(Sq(b) + a) + c0) + waveA;
      const ext b1 = b / (Sq(Sq(a) + b) + c0) + waveB;
      a = a1;
      b = b1;
      c[k + 1] = 0.3L * FrameMath::Ln(Sq(a) + Sq(b) + 0.1L);
    }
    t.u[j] = c[3];
    t.v[j] = c[2];
    t.w[j] = c[1];
  }
}

void LivePattern4Row(const SaverState& s, std::int32_t i, std::int32_t n, RowScratch& t) {
  const ext waveA = s.WaveA, waveB = s.WaveB;
  const ext* xs = s.Grid.CellX[i];
  const ext* ys = s.Grid.CellY[i];
  for (std::int32_t j = 0; j < n; ++j) {
    ext a = 2.0L * xs[j];
    ext b = 2.0L * ys[j];
    ext c[4];
    c[0] = 0.3L * FrameMath::Ln(Sq(a) + Sq(b) + 0.1L);
    for (int k = 0; k < 3; ++k) {
      const ext d = Abs(c[k]) + 0.3L;
      a = waveA - FrameMath::Sin(a) / d;
      b = waveB - FrameMath::Sin(b) / d;
      c[k + 1] = 0.2L * FrameMath::Ln(Sq(a) + Sq(b) + 0.01L);
    }
    t.u[j] = c[3];
    t.v[j] = c[2];
    t.w[j] = c[1];
  }
}

inline ext FloorThenRoot(ext x, ext floor) { return Sqrt(x > 0.0L ? x : floor); }
inline ext NegativeFifthThenRoot(ext x) { return Sqrt(x > 0.0L ? x : Sq(x / 5.0L)); }

// One colour mode over a row: `mode` gives (r, g, b) from (U, V, W).
template <class Mode>
void ColourRow(SurfaceGrid& g, std::int32_t i, std::int32_t n, const RowScratch& t, Mode mode) {
  ext* red = g.CellRed[i];
  ext* green = g.CellGreen[i];
  ext* blue = g.CellBlue[i];
  for (std::int32_t j = 0; j < n; ++j) {
    ext r, gr, b;
    mode(t.u[j], t.v[j], t.w[j], r, gr, b);
    red[j] = Fold(r);
    green[j] = Fold(gr);
    blue[j] = Fold(b);
  }
}

void ColourRow(SaverState& s, std::int32_t i, std::int32_t n, const RowScratch& t) {
  SurfaceGrid& g = s.Grid;
  switch (s.Settings.Color) {
    case 1:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = Abs(U); gr = Abs(V); b = Abs(W);
      });
      break;
    case 2:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = Sqrt(Abs(U) + 0.000001L);
        gr = Sqrt(Abs(V) + 0.000001L);
        b = Sqrt(Abs(W) + 0.000001L);
      });
      break;
    case 3:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = FloorThenRoot(Sq(V + W) + U, 0.00001L);
        gr = FloorThenRoot(Sq(W + U) + V, 0.00001L);
        b = FloorThenRoot(Sq(U + V) + W, 0.00001L);
      });
      break;
    case 4:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = FloorThenRoot(U, 0.00001L);
        gr = FloorThenRoot(V, 0.00001L);
        b = FloorThenRoot(W, 0.00001L);
      });
      break;
    case 5:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = NegativeFifthThenRoot(U - Sq(V + W));
        gr = NegativeFifthThenRoot(V - Sq(W + U));
        b = NegativeFifthThenRoot(W - Sq(U + V));
      });
      break;
    case 6:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = FloorThenRoot(Sq(V * W) + U, 0.00001L);
        gr = FloorThenRoot(Sq(W * U) + V, 0.00001L);
        b = FloorThenRoot(Sq(U * V) + W, 0.00001L);
      });
      break;
    case 7:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = FloorThenRoot((U + 1.0L) * (V + 1.0L), 0.00001L);
        gr = FloorThenRoot((V + 1.0L) * (W + 1.0L), 0.00001L);
        b = FloorThenRoot((W + 1.0L) * (U + 1.0L), 0.00001L);
      });
      break;
    case 8:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = FloorThenRoot((U + 1.0L) * (V + 1.0L) * W, 0.00001L);
        gr = FloorThenRoot((V + 1.0L) * (W + 1.0L) * U, 0.00001L);
        b = FloorThenRoot((W + 1.0L) * (U + 1.0L) * V, 0.00001L);
      });
      break;
    case 9:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = FloorThenRoot(V * W + U, 0.0L);
        gr = FloorThenRoot(W * U + V, 0.0L);
        b = FloorThenRoot(U * V + W, 0.0L);
      });
      break;
    case 10:
      ColourRow(g, i, n, t, [](ext U, ext V, ext W, ext& r, ext& gr, ext& b) {
        r = Sqrt(((Sq(U) + Sq(V)) + Sq(W)) + 0.000001L);
        gr = r;
        b = r;
      });
      break;
    default: {
      // No mode: the last colours stand, folded again as the reference does.
      ext* red = g.CellRed[i];
      ext* green = g.CellGreen[i];
      ext* blue = g.CellBlue[i];
      for (std::int32_t j = 0; j < n; ++j) {
        red[j] = Fold(red[j]);
        green[j] = Fold(green[j]);
        blue[j] = Fold(blue[j]);
      }
      break;
    }
  }
}

// One relief mode over a row: `mode` gives the height from S, J and the colour.
template <class Mode>
void ReliefRow(SurfaceGrid& g, std::int32_t i, std::int32_t n, Mode mode) {
  const ext* red = g.CellRed[i];
  const ext* green = g.CellGreen[i];
  const ext* blue = g.CellBlue[i];
  const ext* jitter = g.CellJitter[i];
  ext* z = g.CellZ[i];
  for (std::int32_t j = 0; j < n; ++j) {
    const ext sum = (red[j] + green[j]) + blue[j];
    z[j] = mode(sum, jitter[j], red[j], green[j], blue[j]);
  }
}

void ReliefRow(SaverState& s, std::int32_t i, std::int32_t n) {
  SurfaceGrid& g = s.Grid;
  using M = FrameMath;
  switch (s.Settings.Bright) {
    case 1:
      ReliefRow(g, i, n, [](ext S, ext J, ext, ext, ext) { return M::Sin(k2Pi * S) / 30.0L + J; });
      break;
    case 2:
      ReliefRow(g, i, n,
                [](ext S, ext J, ext, ext, ext) { return M::Sin(k2Pi * S) / 30.0L + 0.5L * J; });
      break;
    case 3:
      ReliefRow(g, i, n,
                [](ext S, ext J, ext, ext, ext) { return M::Sin(k2Pi * S) / 30.0L + 0.2L * J; });
      break;
    case 4: ReliefRow(g, i, n, [](ext S, ext J, ext, ext, ext) { return S / 3.5L + J; }); break;
    case 5:
      ReliefRow(g, i, n, [](ext S, ext J, ext, ext, ext) { return 0.5L * J + S / 3.5L; });
      break;
    case 6:
      ReliefRow(g, i, n, [](ext S, ext J, ext, ext, ext) { return 0.2L * J + S / 3.5L; });
      break;
    case 7:
      ReliefRow(g, i, n, [](ext S, ext J, ext, ext, ext) { return 0.1L * J + S / 3.5L; });
      break;
    case 8: ReliefRow(g, i, n, [](ext S, ext, ext, ext, ext) { return M::Sin(kPi * S); }); break;
    case 9: ReliefRow(g, i, n, [](ext S, ext, ext, ext, ext) { return S / 3.5L; }); break;
    case 10:
      ReliefRow(g, i, n, [](ext, ext, ext r, ext gr, ext b) {
        ext lo = r;
        if (gr < lo) lo = gr;
        if (b < lo) lo = b;
        return lo;
      });
      break;
    default: break;  // no mode: the last heights stand
  }
}

}  // namespace

void ComputePointsFast(SaverState& s, std::int32_t rowBegin, std::int32_t rowEnd) {
  ExtendedPrecisionScope precision;
  const std::int32_t n = s.LastCol() + 1;
  const std::int32_t end = rowEnd <= s.LastRow() + 1 ? rowEnd : s.LastRow() + 1;
  if (n <= 0) return;
  RowScratch scratch;
  for (std::int32_t i = rowBegin < 0 ? 0 : rowBegin; i < end; ++i) {
    // Patterns 2 and 4 replace the rotated triple, so it is not formed.
    switch (s.Settings.Algoritm) {
      case 2: LivePattern2Row(s, i, n, scratch); break;
      case 4: LivePattern4Row(s, i, n, scratch); break;
      default: RotateRow(s, i, n, scratch); break;
    }
    ColourRow(s, i, n, scratch);
    ReliefRow(s, i, n);
  }
}

void PrepareFrameFast(SaverState& s, WorkerPool& pool) {
  AdvancePhases(s);
  BuildRotationMatrix(s);
  pool.ParallelFor(s.LastRow() + 1, kPointRowBlock,
                   [&s](std::int32_t begin, std::int32_t end, int) {
                     ComputePointsFast(s, begin, end);
                   });
}

}  // namespace velorin
