// The thirty patterns. Each turns one cell's position (X, Y) and radial value
// R into three values. Sums are formed left to right as written; every guard
// constant keeps a denominator, root or logarithm away from zero.
#include "surface/generator.h"

namespace velorin {

namespace {

using V = PatternValues;

V Pattern1(ext X, ext Y, ext R, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = Sin(k4Pi * Abs(X));
  b[0] = Sin(k4Pi * Abs(Y));
  c[0] = Sin(k4Pi * R);
  // Each value is divided by a cosine of another sequence. The sines in SeqA, SeqB and SeqC lie in
  // -1..1, so the cosines are at least 0.54 and the denominators stay within about 1.64..2.1.
  a[1] = Sin(kPi * a[0]) / (Cos(c[0]) + 1.1_x);
  b[1] = Sin(kPi * b[0]) / (Cos(a[0]) + 1.1_x);
  c[1] = Sin(kPi * c[0]) / (Cos(b[0]) + 1.1_x);
  return {a[1], b[1], c[1]};
}

V Pattern3(ext X, ext Y, ext R, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = Sin(k2Pi * Abs(X));
  b[0] = Sin(k2Pi * Y);
  c[0] = Sin(k2Pi * R);
  // These three read only the start values at index 0, so their order does not matter. The added
  // term is at most about 0.61.
  a[1] = a[0] + (Sin(b[0]) + Cos(k3Pi * c[0])) / 3.0_x;
  b[1] = b[0] + (Sin(c[0]) + Cos(k3Pi * a[0])) / 3.0_x;
  c[1] = c[0] + (Sin(a[0]) + Cos(k3Pi * b[0])) / 3.0_x;
  return {a[1], b[1], c[1]};
}

// sin(a*pi*Y)*cos(b*pi*X), sin(c*pi*Y)*sin(d*pi*X), cos(e*pi*R): 9, 11, 13, 14.
V Waves(ext X, ext Y, ext R, ext a, ext b, ext c, ext d, ext e) {
  // The factors arrive already multiplied by pi. Each result stays within -1..1.
  return {Sin(a * Y) * Cos(b * X), Sin(c * Y) * Sin(d * X), Cos(e * R)};
}

V Pattern21Or22(bool p22, ext X, ext Y, ext R, const PatternContext& ctx, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = 15.0_x * Abs(X);
  b[0] = 15.0_x * Abs(Y);
  c[0] = 15.0_x * R;
  // With a drawn PhaseC (0 to about 6.28) the denominator lies between 2/3 and about 1.52. A
  // caller that sets PhaseC itself must keep it away from zero.
  a[1] = a[0] / (1.0_x - Abs(Sin(c[0])) / 3.0_x + ctx.PhaseC / 12.0_x) + ctx.WaveA;
  if (!p22) {
    b[1] = b[0] / (1.0_x + Abs(Sin(a[0])) / 3.0_x) + ctx.WaveB;
    c[1] = c[0] / (1.0_x + Abs(Sin(b[0])) / 3.0_x) + ctx.WaveB;
  } else {
    b[1] = b[0] / (1.0_x + Abs(Sin(c[0])) / 3.0_x) + ctx.WaveB;
    // Reads a[1] and b[1], so it has to come after both. When both sines are zero the logarithm is
    // about -11.5, not minus infinity.
    c[1] = Ln(Abs(Sin(a[1])) + Abs(Sin(b[1])) + 0.00001_x);
  }
  // The waves and the logarithm can make these negative, hence Abs before the root.
  return {Sqrt(Abs(a[1]) + 0.0000001_x), Sqrt(Abs(b[1]) + 0.0000001_x),
          Sqrt(Abs(c[1]) + 0.0000001_x)};
}

V Pattern23(ext X, ext Y, ext R, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = k5Pi * Abs(X);
  b[0] = k5Pi * Abs(Y);
  c[0] = k5Pi * R;
  // A chain: b[1] needs a[1], and c[1] needs b[1]. The start values are not negative, so the
  // results are at least 0.8, 1.8 and 0.8 and the roots need no Abs.
  a[1] = (1.8_x - Abs(Sin(c[0]))) + a[0];
  b[1] = (Abs(Sin(a[1])) + 1.8_x) + b[0];
  c[1] = (1.8_x - Abs(Sin(b[1]))) + c[0];
  return {Sqrt(a[1] + 0.0000001_x), Sqrt(b[1] + 0.0000001_x), Sqrt(c[1] + 0.0000001_x)};
}

V Pattern24(ext X, ext Y, ext R, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = Abs(k5Pi * X);
  b[0] = k5Pi * Y;
  c[0] = k5Pi * R;
  a[1] = Sin(a[0]) / (1.8_x - Abs(Sin(c[0])));
  b[1] = Sin(b[0]) / (Abs(Sin(a[1])) + 1.8_x);
  // Subtracts where the two lines above divide, so c[1] is always negative, at most -0.8, and Abs
  // below turns it positive.
  c[1] = Sin(c[0]) - (Abs(Sin(b[1])) + 1.8_x);
  return {Abs(a[1]) + 0.0000001_x, Abs(b[1]) + 0.0000001_x, Abs(c[1]) + 0.0000001_x};
}

V Pattern26(ext X, ext Y, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = Sin(k4Pi * X) / 2.0_x;
  b[0] = Sin(k4Pi * Y) / 2.0_x;
  c[0] = 0.3_x * Ln(Sq(a[0]) + Sq(b[0]) + 0.01_x);
  for (int k = 0; k < 5; ++k) {
    // At X = Y = 0, c[0] is 0.3*ln(0.01), about -1.38, which gives a[1] = -1.41, b[1] = 1.01 and
    // c[1] = 1.74. The product in b uses the start values, so b changes from step to step only
    // through c[k].
    a[k + 1] = Sq(a[k]) - Sq(b[k]) - 0.72_x + c[k] / 2.0_x;
    b[k + 1] = 2.0_x * a[0] * b[0] + 0.32_x - c[k] / 2.0_x;
    // Uses the new a and b, so it must stay last in the step.
    c[k + 1] = Sqrt(Sq(a[k + 1]) + Sq(b[k + 1]) + 0.001_x);
  }
  return {c[5], c[4], c[3]};
}

V Pattern28(ext X, ext Y, ext R, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  a[0] = kPi * X;
  b[0] = kPi * Y;
  c[0] = kPi * R;
  for (int k = 0; k < 3; ++k) {
    a[k + 1] = Sin(kPi * a[k]) / Sqrt(c[k] + 0.1_x);
    b[k + 1] = Sin(kPi * b[k]) / Sqrt(c[k] + 0.1_x);
    // Unlike in Pattern26, this reads the a and b from before the step, so c trails them by one.
    // It is at least 0.1, which keeps the next step's root valid; c[0] is positive because R is.
    c[k + 1] = Sqrt(Sq(a[k]) + Sq(b[k]) + 0.01_x);
  }
  return {c[3], c[2], c[1]};
}

// Patterns 29 and 30 share their steps; they differ in the start values of
// SeqA and SeqB and in the final sine.
V Pattern29Or30(bool p30, ext X, ext Y, PatternScratch& g) {
  ext* a = g.SeqA;
  ext* b = g.SeqB;
  ext* c = g.SeqC;
  if (p30) {
    a[0] = Abs(X);
    b[0] = Abs(Y);
  } else {
    a[0] = Abs(Sin(k2Pi * X));
    b[0] = Abs(Sin(k2Pi * Y));
  }
  c[0] = 0.5_x * Ln(Sq(a[0]) + Sq(b[0]) + 0.01_x);
  for (int k = 0; k < 3; ++k) {
    // The bracket holds only start values and is the same in every step; only Sq(a[k]) changes.
    a[k + 1] = Sq(a[k]) + (Sq(a[0]) - Sq(b[0]) - Sq(c[0]));
    b[k + 1] = 2.0_x * a[0] * b[0] * c[0] + b[k];
    // The logarithm takes a product, so one zero factor is enough to reach the guard. On Y = 0, b
    // stays 0 and c[1] to c[3] all equal 0.3*ln(0.001), about -2.07.
    c[k + 1] = 0.3_x * Ln(Sq(a[k + 1]) * Sq(b[k + 1]) + 0.001_x);
  }
  if (p30) return {c[3], c[2], c[1]};
  return {Sin(c[3]), Sin(c[2]), Sin(c[1])};
}

}  // namespace

bool ComputePattern(std::int32_t algoritm, ext X, ext Y, ext R, const PatternContext& ctx,
                    PatternScratch& g, PatternValues& out) {
  // The cases must match HasPatternPass: PatternRows ignores the result, and a number accepted
  // there but not handled here would store values left from the previous cell.
  switch (algoritm) {
    case 1: out = Pattern1(X, Y, R, g); return true;
    case 3: out = Pattern3(X, Y, R, g); return true;
    case 5:
      out = {Sin(k2Pi * Y) * Cos(kPi * X) + Sin(k4Pi * R) / 2.0_x,
             Sin(k2Pi * X) * Sin(kPi * Y) + Sin(k4Pi * X) / 2.0_x,
             Cos(kPi * Y) + Sin(k4Pi * Y) / 2.0_x};
      return true;
    case 6:
      out = {Sin(k2Pi * Y) * Cos(k2Pi * X) + Sin(k6Pi * X) / 4.0_x,
             Sin(k2Pi * X) * Sin(k2Pi * Y) + Sin(k8Pi * Y) / 4.0_x,
             Cos(kPi * Y) + Sin(k10Pi * R) / 4.0_x};
      return true;
    case 7: out = {Y * Cos(kPi * X), Y * Sin(kPi * X), Cos(kPi * Y)}; return true;
    case 8:
      out = {Sin(Cos(kPi * X) + Sin(k8Pi * Y) / 5.0_x), Sin(Sin(kPi * X) + Sin(k6Pi * Y) / 5.0_x),
             Sin(Cos(k2Pi * Y) + Sin(k5Pi * X) / 5.0_x)};
      return true;
    case 9: out = Waves(X, Y, R, kPi, kPi, kPi, kPi, kPi); return true;
    case 10:
      // The second term takes its argument from another axis in a cycle: X with R, Y with X, R
      // with Y. Patterns 12, 18, 19 and 20 pair them the same way.
      out = {Sq(Sin(k2Pi * X)) + Sq(Sin(k5Pi * R)) / 3.0_x,
             Sq(Sin(k2Pi * Y)) + Sq(Sin(k5Pi * X)) / 3.0_x,
             Sq(Sin(k2Pi * R)) + Sq(Sin(k5Pi * Y)) / 3.0_x};
      return true;
    case 11: out = Waves(X, Y, R, k4Pi, k4Pi, k4Pi, k4Pi, k2Pi); return true;
    case 12:
      out = {Sq(X) - Sq(2.0_x * R) + Sin(k2Pi * R) / 2.0_x,
             Sq(Y) - Sq(2.0_x * X) + Sin(k2Pi * X) / 2.0_x,
             Sq(R) - Sq(2.0_x * Y) + Sin(k2Pi * Y) / 2.0_x};
      return true;
    case 13: out = Waves(X, Y, R, k2Pi, k2Pi, k2Pi, k2Pi, k2Pi); return true;
    case 14: out = Waves(X, Y, R, k2Pi, kPi, k4Pi, k3Pi, k5Pi); return true;
    case 15: {
      // Pattern 13 with its negative halves folded up.
      const V w = Waves(X, Y, R, k2Pi, k2Pi, k2Pi, k2Pi, k2Pi);
      out = {Abs(w.A), Abs(w.B), Abs(w.C)};
      return true;
    }
    case 16:
      out = {Abs(Sin(k4Pi * Y)) + Abs(Cos(k2Pi * X)), Abs(Sin(k4Pi * X)) + Abs(Cos(k2Pi * Y)),
             Abs(Sin(k4Pi * X) * Sin(k4Pi * Y)) + Abs(Cos(k2Pi * R))};
      return true;
    case 17: {
      // t enters only through Abs and Sq, so its sign has no effect; u is its magnitude. At t =
      // 0.1 the squared cosine vanishes and the result is about 0.688/0.309 = 2.23.
      auto f = [](ext t, ext u) {
        return (u + Abs(Sin(k2Pi * t))) / (Abs(Sin(kPi * t)) + Sq(Cos(k5Pi * t)) + 0.0001_x);
      };
      out = {f(X, Abs(X)), f(Y, Abs(Y)), f(R, R)};
      return true;
    }
    case 18:
      // The 0.1 under each root caps the quotients at about 3.16.
      out = {Abs(Cos(k2Pi * X)) / Sqrt(Abs(Sin(k4Pi * R)) + 0.1_x),
             Abs(Cos(k2Pi * Y)) / Sqrt(Abs(Sin(k4Pi * X)) + 0.1_x),
             Abs(Cos(k2Pi * R)) / Sqrt(Abs(Sin(k4Pi * Y)) + 0.1_x)};
      return true;
    case 19:
      out = {Abs(Cos(k4Pi * X)) / Sqrt(2.0_x * R + 0.1_x),
             Abs(Cos(k4Pi * Y)) / Sqrt(Abs(2.0_x * X) + 0.1_x),
             Abs(Cos(k4Pi * R)) / Sqrt(Abs(2.0_x * Y) + 0.1_x)};
      return true;
    case 20:
      out = {Sin(Abs(14.0_x * X) / Sqrt(2.0_x * R + 0.1_x)),
             Sin(Abs(14.0_x * Y) / Sqrt(Abs(2.0_x * X) + 0.1_x)),
             Sin(14.0_x * R / Sqrt(Abs(2.0_x * Y) + 0.1_x))};
      return true;
    case 21: out = Pattern21Or22(false, X, Y, R, ctx, g); return true;
    case 22: out = Pattern21Or22(true, X, Y, R, ctx, g); return true;
    case 23: out = Pattern23(X, Y, R, g); return true;
    case 24: out = Pattern24(X, Y, R, g); return true;
    case 25:
      // Only the second and third values are folded; the first keeps its sign.
      out = {2.0_x * Cos(kPi * X) * Sin(k2Pi * Y) + Sin(k4Pi * R) / 2.0_x,
             Abs(2.0_x * Sin(k2Pi * X) * Sin(kPi * Y) + Sin(k4Pi * X) / 2.0_x),
             Abs(2.0_x * Cos(kPi * R) + Sin(k4Pi * Y) / 2.0_x)};
      return true;
    case 26: out = Pattern26(X, Y, g); return true;
    case 27: {
      auto f = [](ext t, ext u) {
        // The two u terms leave u/2, so t = 0 gives -0.5.
        return (u + Abs(Sin(k2Pi * t))) - (u + Abs(Cos(k5Pi * t))) / 2.0_x;
      };
      out = {f(X, Abs(X)), f(Y, Abs(Y)), f(R, R)};
      return true;
    }
    case 28: out = Pattern28(X, Y, R, g); return true;
    case 29: out = Pattern29Or30(false, X, Y, g); return true;
    case 30: out = Pattern29Or30(true, X, Y, g); return true;
    default: return false;  // 2, 4 and anything outside 1..30
  }
}

}  // namespace velorin
