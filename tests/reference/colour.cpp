// ColourCell and Fold point by point. The saver's pass computes the same
// formulas in its own kernels; this copy stays plain and separate on
// purpose, so that the bit-for-bit comparison of the two checks something.
#include "reference/frame.h"

namespace velorin {

namespace {

struct Triple {
  ext u, v, w;
};

// Live pattern 2: a short iteration on the position and the waves. Local
// scratch keeps the pass free of shared state, so rows can run in parallel.
Triple LivePattern2(ext X, ext Y, ext waveA, ext waveB) {
  // Each step fills slot k + 1 from slot k alone, so b is computed from the old a, not the one
  // just updated.
  ext a[4], b[4], c[4];
  a[0] = 2.0L * X;
  b[0] = 2.0L * Y;
  // The root is at least 0.1 (Sqrt of 0.01 when X or Y is zero). It is added to a square in both
  // divisors below, which therefore cannot reach zero. All three steps use this c[0], not the c of
  // their own step.
  c[0] = Sqrt(Sq(a[0]) * Sq(b[0]) + 0.01L);
  for (int k = 0; k < 3; ++k) {
    a[k + 1] = a[k] / (Sq(Sq(b[k]) + a[k]) + c[0]) + waveA;
    b[k + 1] = b[k] / (Sq(Sq(a[k]) + b[k]) + c[0]) + waveB;
    // The 0.1 keeps the logarithm's argument above zero when both a and b vanish.
    c[k + 1] = 0.3L * Ln(Sq(a[k + 1]) + Sq(b[k + 1]) + 0.1L);
  }
  return {c[3], c[2], c[1]};
}

Triple LivePattern4(ext X, ext Y, ext waveA, ext waveB) {
  ext a[4], b[4], c[4];
  a[0] = 2.0L * X;
  b[0] = 2.0L * Y;
  c[0] = 0.3L * Ln(Sq(a[0]) + Sq(b[0]) + 0.1L);
  for (int k = 0; k < 3; ++k) {
    a[k + 1] = waveA - Sin(a[k]) / (Abs(c[k]) + 0.3L);
    b[k + 1] = waveB - Sin(b[k]) / (Abs(c[k]) + 0.3L);
    c[k + 1] = 0.2L * Ln(Sq(a[k + 1]) + Sq(b[k + 1]) + 0.01L);
  }
  return {c[3], c[2], c[1]};
}

// The floor replaces only values that are zero or negative; it is no lower bound. With a floor of
// 0.00001, x = 0 gives about 0.00316, but x = 0.000001 gives 0.001.
ext FloorThenRoot(ext x, ext floor) { return Sqrt(x > 0.0L ? x : floor); }

// A negative x comes out as its size divided by five: -2.5 gives 0.5.
ext NegativeFifthThenRoot(ext x) { return Sqrt(x > 0.0L ? x : Sq(x / 5.0L)); }

}  // namespace

// The order matters, as each reflection can feed the next: 5.5 becomes 4.5, 3.5, 2.5, 1.5, then
// 0.5. The result is at most 1 but can be negative: 12 becomes -2 and stays there.
ext Fold(ext value) {
  if (value > 5.0L) value = 10.0L - value;
  if (value > 4.0L) value = 8.0L - value;
  if (value > 3.0L) value = 6.0L - value;
  if (value > 2.0L) value = 4.0L - value;
  if (value > 1.0L) value = 2.0L - value;
  return value;
}

void ColourCell(SaverState& s, std::int32_t i, std::int32_t j) {
  SurfaceGrid& g = s.Grid;
  const RotationMatrixT& m = s.RotationMatrix;
  const ext pa = g.PatternA[i][j];
  const ext pb = g.PatternB[i][j];
  const ext pc = g.PatternC[i][j];
  Triple t{m.M11 * pa + m.M12 * pb + m.M13 * pc, m.M21 * pa + m.M22 * pb + m.M23 * pc,
           m.M31 * pa + m.M32 * pb + m.M33 * pc};
  // The live patterns replace the rotated triple, so the stored pattern values and the matrix do
  // not affect their colours.
  if (s.Settings.Algoritm == 2) t = LivePattern2(g.CellX[i][j], g.CellY[i][j], s.WaveA, s.WaveB);
  if (s.Settings.Algoritm == 4) t = LivePattern4(g.CellX[i][j], g.CellY[i][j], s.WaveA, s.WaveB);
  const ext U = t.u, V = t.v, W = t.w;

  // Starting from the stored colours is what lets the default case keep them. Folding them again
  // below changes nothing once they are at most 1.
  ext r = g.CellRed[i][j];
  ext gr = g.CellGreen[i][j];
  ext b = g.CellBlue[i][j];
  switch (s.Settings.Color) {
    case 1: r = Abs(U); gr = Abs(V); b = Abs(W); break;
    case 2:
      r = Sqrt(Abs(U) + 0.000001L);
      gr = Sqrt(Abs(V) + 0.000001L);
      b = Sqrt(Abs(W) + 0.000001L);
      break;
    case 3:
      r = FloorThenRoot(Sq(V + W) + U, 0.00001L);
      gr = FloorThenRoot(Sq(W + U) + V, 0.00001L);
      b = FloorThenRoot(Sq(U + V) + W, 0.00001L);
      break;
    case 4:
      r = FloorThenRoot(U, 0.00001L);
      gr = FloorThenRoot(V, 0.00001L);
      b = FloorThenRoot(W, 0.00001L);
      break;
    case 5:
      r = NegativeFifthThenRoot(U - Sq(V + W));
      gr = NegativeFifthThenRoot(V - Sq(W + U));
      b = NegativeFifthThenRoot(W - Sq(U + V));
      break;
    case 6:
      r = FloorThenRoot(Sq(V * W) + U, 0.00001L);
      gr = FloorThenRoot(Sq(W * U) + V, 0.00001L);
      b = FloorThenRoot(Sq(U * V) + W, 0.00001L);
      break;
    case 7:
      r = FloorThenRoot((U + 1.0L) * (V + 1.0L), 0.00001L);
      gr = FloorThenRoot((V + 1.0L) * (W + 1.0L), 0.00001L);
      b = FloorThenRoot((W + 1.0L) * (U + 1.0L), 0.00001L);
      break;
    case 8:
      r = FloorThenRoot((U + 1.0L) * (V + 1.0L) * W, 0.00001L);
      gr = FloorThenRoot((V + 1.0L) * (W + 1.0L) * U, 0.00001L);
      b = FloorThenRoot((W + 1.0L) * (U + 1.0L) * V, 0.00001L);
      break;
    case 9:
      r = FloorThenRoot(V * W + U, 0.0L);
      gr = FloorThenRoot(W * U + V, 0.0L);
      b = FloorThenRoot(U * V + W, 0.0L);
      break;
    case 10:
      r = Sqrt(((Sq(U) + Sq(V)) + Sq(W)) + 0.000001L);
      gr = r;
      b = r;
      break;
    default: break;  // no mode: the last colours stand
  }
  g.CellRed[i][j] = Fold(r);
  g.CellGreen[i][j] = Fold(gr);
  g.CellBlue[i][j] = Fold(b);
}

}  // namespace velorin
