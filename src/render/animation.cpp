/*
 * Swings three phases between 0 and 2 pi and derives each frame's rotation matrix and wave offsets
 * from them. AdvancePhases goes first, since BuildRotationMatrix reads the phases it leaves. The
 * per-point pass then reads the results.
 */
#include "render/frame.h"

namespace velorin {

namespace {

struct BounceRule {
  ext k;
  std::int32_t n;
  ext d;
};

void AdvanceOne(SaverState& s, ext& phase, ext& rate, const BounceRule& rule) {
  phase = phase + (static_cast<ext>(s.Settings.Speed) * rate) / 10.0_x;
  // The phase is not clamped: past an end only the rate changes, pointing back with a fresh random
  // size.
  if (phase >= k2Pi) rate = -rule.k - static_cast<ext>(s.Random(rule.n)) / rule.d;
  if (phase <= 0.0_x) rate = rule.k + static_cast<ext>(s.Random(rule.n)) / rule.d;
}

}  // namespace

void AdvancePhases(SaverState& s) {
  ExtendedPrecisionScope precision;
  AnimationState& a = s.Animation;
  // The random part scales alike in all three, 400 / 200000 = 0.002; only the least rate differs.
  AdvanceOne(s, a.PhaseA, a.RateA, {0.00012_x, 400, 200000.0_x});
  AdvanceOne(s, a.PhaseB, a.RateB, {0.00013_x, 500, 250000.0_x});
  AdvanceOne(s, a.PhaseC, a.RateC, {0.00014_x, 600, 300000.0_x});
}

void BuildRotationMatrix(SaverState& s) {
  ExtendedPrecisionScope precision;
  const AnimationState& an = s.Animation;
  const ext sa = Sin(an.PhaseA), ca = Cos(an.PhaseA);
  const ext sb = Sin(an.PhaseB), cb = Cos(an.PhaseB);
  const ext sc = Sin(an.PhaseC), cc = Cos(an.PhaseC);
  RotationMatrixT& m = s.RotationMatrix;
  m.M11 = ca * cc - cb * sa * sc;
  m.M12 = sa * cc + cb * ca * sc;
  m.M13 = sb * sc;
  m.M21 = -ca * sc - cb * sa * cc;
  m.M22 = -sa * sc + cb * ca * cc;
  m.M23 = sb * cc;
  m.M31 = sb * sa;
  m.M32 = -sb * ca;
  m.M33 = cb;
  // Patterns 2 and 4 colour from these waves without the matrix; the halved sines stay within
  // -0.5..0.5, the sums within -2..2.
  switch (s.Settings.Algoritm) {
    case 2:
      s.WaveA = Sin(k2Pi * an.PhaseA) / 2.0_x;
      s.WaveB = Sin(k2Pi * an.PhaseB) / 2.0_x;
      break;
    case 4:
      s.WaveA = Sin(k2Pi * an.PhaseA) + Sin(k2Pi * an.PhaseC);
      s.WaveB = Sin(k2Pi * an.PhaseB) + Sin(k2Pi * an.PhaseA);
      break;
    default:
      s.WaveA = sa;
      s.WaveB = sb;
      break;
  }
}

}  // namespace velorin
