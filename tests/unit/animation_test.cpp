// AdvancePhases (steps, bounces and their draws) and BuildRotationMatrix
// (the z-x-z rotation and the two waves).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/frame.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::FreshState;
using velorin_test::NearL;
using velorin_test::RecordingRandom;

// Phases well inside 0..2pi with rates of both signs.
void SetMidRange(SaverState& s) {
  s.Animation = {1.0L, -0.001L, 2.0L, 0.0015L, 3.0L, 0.002L};
}

TEST(AdvancePhases, StepIsSpeedTimesRateOverTen) {
  RecordingRandom rng;
  SaverState& s = FreshState(&rng);
  SetMidRange(s);
  s.Animation.RateA = 0.002115L;
  s.Settings.Speed = 100;
  AdvancePhases(s);
  EXPECT_TRUE(NearL(s.Animation.PhaseA, 1.0L + 0.02115L, 1e-18L));
  EXPECT_TRUE(NearL(s.Animation.PhaseB, 2.0L + 0.015L, 1e-18L));
  EXPECT_TRUE(NearL(s.Animation.PhaseC, 3.0L + 0.02L, 1e-18L));
  s.Settings.Speed = 37;
  AdvancePhases(s);
  EXPECT_TRUE(NearL(s.Animation.PhaseA, 1.0L + 0.02115L + 3.7L * 0.002115L, 1e-18L));
  EXPECT_TRUE(rng.bounds.empty()) << "no bound was crossed, so nothing may be drawn";
}

TEST(AdvancePhases, SpeedZeroStandsStill) {
  RecordingRandom rng;
  SaverState& s = FreshState(&rng);
  SetMidRange(s);
  const AnimationState before = s.Animation;
  s.Settings.Speed = 0;
  BuildRotationMatrix(s);
  const RotationMatrixT m0 = s.RotationMatrix;
  const ext wa = s.WaveA, wb = s.WaveB;
  for (int f = 0; f < 50; ++f) {
    AdvancePhases(s);
    BuildRotationMatrix(s);
  }
  EXPECT_EQ(s.Animation.PhaseA, before.PhaseA);
  EXPECT_EQ(s.Animation.PhaseB, before.PhaseB);
  EXPECT_EQ(s.Animation.PhaseC, before.PhaseC);
  EXPECT_EQ(0, std::memcmp(&m0, &s.RotationMatrix, sizeof m0));
  EXPECT_EQ(wa, s.WaveA);
  EXPECT_EQ(wb, s.WaveB);
  EXPECT_TRUE(rng.bounds.empty());
}

// Landing exactly on a bound counts as having left the range. The new rate is
// K + Random(N)/D pointing back, and the phase itself is not clamped.
TEST(AdvancePhases, ExactBoundsBounce) {
  struct Case {
    const char* name;
    ext phase, rate;  // before the frame, at Speed 10 (step = rate)
    std::int32_t draw;
    std::int32_t bound;
    ext expectedRate;
    int which;  // 0 A, 1 B, 2 C
  };
  const Case cases[] = {
      {"A lands on 2pi", k2Pi - 0.5L, 0.5L, 10, 400, -0.00012L - 10.0L / 200000.0L, 0},
      {"A lands on 0", 0.25L, -0.25L, 399, 400, 0.00012L + 399.0L / 200000.0L, 0},
      {"B lands on 2pi", k2Pi - 0.5L, 0.5L, 0, 500, -0.00013L, 1},
      {"B lands on 0", 0.25L, -0.25L, 499, 500, 0.00013L + 499.0L / 250000.0L, 1},
      {"C lands on 2pi", k2Pi - 0.5L, 0.5L, 599, 600, -0.00014L - 599.0L / 300000.0L, 2},
      {"C lands on 0", 0.25L, -0.25L, 7, 600, 0.00014L + 7.0L / 300000.0L, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRandom rng;
    rng.Script({c.draw});
    SaverState& s = FreshState(&rng);
    SetMidRange(s);
    ext* phase[] = {&s.Animation.PhaseA, &s.Animation.PhaseB, &s.Animation.PhaseC};
    ext* rate[] = {&s.Animation.RateA, &s.Animation.RateB, &s.Animation.RateC};
    *phase[c.which] = c.phase;
    *rate[c.which] = c.rate;
    s.Settings.Speed = 10;
    AdvancePhases(s);
    EXPECT_EQ(rng.bounds, std::vector<std::int32_t>{c.bound});
    EXPECT_TRUE(NearL(*rate[c.which], c.expectedRate, 1e-21L));
    EXPECT_EQ(*phase[c.which], c.rate > 0 ? k2Pi : 0.0L);
  }
}

// A phase still beyond 2pi after the step back draws another negative rate,
// every frame, until it is back inside.
TEST(AdvancePhases, OvershootDrawsAgainUntilBackInside) {
  RecordingRandom rng;
  rng.Constant(0);  // every new rate is -0.00012: a step of 0.0012 back
  SaverState& s = FreshState(&rng);
  SetMidRange(s);
  s.Settings.Speed = 100;
  s.Animation.PhaseA = k2Pi + 0.01L;
  s.Animation.RateA = -0.0005L;  // a step of 0.005 back
  AdvancePhases(s);
  EXPECT_TRUE(NearL(s.Animation.PhaseA, k2Pi + 0.005L, 1e-18L));
  EXPECT_EQ(rng.bounds, std::vector<std::int32_t>{400});
  EXPECT_EQ(s.Animation.RateA, -0.00012L);
  // 2pi + 0.0038, + 0.0026, + 0.0014, + 0.0002: still beyond, one draw each.
  for (int f = 0; f < 4; ++f) {
    AdvancePhases(s);
    EXPECT_GT(s.Animation.PhaseA, k2Pi);
  }
  EXPECT_EQ(rng.bounds, std::vector<std::int32_t>(5, 400));
  AdvancePhases(s);  // 2pi - 0.001: inside again, nothing drawn
  EXPECT_LT(s.Animation.PhaseA, k2Pi);
  EXPECT_EQ(rng.bounds.size(), 5u);
}

// Draws happen only when a test fires, in the order A, B, C.
TEST(AdvancePhases, DrawOrderIsABC) {
  struct Case {
    bool crossA, crossB, crossC;
    std::vector<std::int32_t> bounds;
  };
  const Case cases[] = {
      {true, false, true, {400, 600}},   {false, true, true, {500, 600}},
      {true, true, true, {400, 500, 600}}, {false, false, true, {600}},
      {true, true, false, {400, 500}},
  };
  for (const Case& c : cases) {
    RecordingRandom rng;
    rng.Script({1, 2, 3});
    SaverState& s = FreshState(&rng);
    SetMidRange(s);
    s.Settings.Speed = 10;
    // A crosses 0 downwards, B and C cross 2pi upwards.
    if (c.crossA) {
      s.Animation.PhaseA = 0.0005L;
      s.Animation.RateA = -0.001L;
    }
    if (c.crossB) {
      s.Animation.PhaseB = k2Pi - 0.001L;
      s.Animation.RateB = 0.002L;
    }
    if (c.crossC) {
      s.Animation.PhaseC = k2Pi - 0.001L;
      s.Animation.RateC = 0.002L;
    }
    AdvancePhases(s);
    EXPECT_EQ(rng.bounds, c.bounds);
    // Script values go to the phases in that same order.
    ext next = 1;
    if (c.crossA) {
      EXPECT_TRUE(NearL(s.Animation.RateA, 0.00012L + next++ / 200000.0L, 1e-21L));
    }
    if (c.crossB) {
      EXPECT_TRUE(NearL(s.Animation.RateB, -0.00013L - next++ / 250000.0L, 1e-21L));
    }
    if (c.crossC) {
      EXPECT_TRUE(NearL(s.Animation.RateC, -0.00014L - next++ / 300000.0L, 1e-21L));
    }
  }
}

TEST(RotationMatrix, AllPhasesZeroGiveTheIdentity) {
  SaverState& s = FreshState();
  s.Settings.Algoritm = 7;
  BuildRotationMatrix(s);
  const RotationMatrixT& m = s.RotationMatrix;
  EXPECT_EQ(m.M11, 1.0L);
  EXPECT_EQ(m.M12, 0.0L);
  EXPECT_EQ(m.M13, 0.0L);
  EXPECT_EQ(m.M21, 0.0L);
  EXPECT_EQ(m.M22, 1.0L);
  EXPECT_EQ(m.M23, 0.0L);
  EXPECT_EQ(m.M31, 0.0L);
  EXPECT_EQ(m.M32, 0.0L);
  EXPECT_EQ(m.M33, 1.0L);
  EXPECT_EQ(s.WaveA, 0.0L);
  EXPECT_EQ(s.WaveB, 0.0L);
}

// The matrix is Rz(c) * Rx(b) * Rz(a) with the row conventions given for Rz
// and Rx; built here by multiplying the three, independently of the closed
// form the heart uses.
TEST(RotationMatrix, IsTheZXZProduct) {
  using M3 = ext[3][3];
  auto rz = [](ext t, M3& r) {
    const ext c = std::cos(t), s = std::sin(t);
    const ext v[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    std::memcpy(r, v, sizeof v);
  };
  auto rx = [](ext t, M3& r) {
    const ext c = std::cos(t), s = std::sin(t);
    const ext v[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    std::memcpy(r, v, sizeof v);
  };
  auto mul = [](const M3& a, const M3& b, M3& out) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  };
  const ext phases[][3] = {{0.3L, 1.1L, 2.9L}, {6.2L, 0.01L, 4.4L}, {-0.02L, 3.0L, 6.3L}};
  for (const auto& p : phases) {
    SaverState& s = FreshState();
    s.Animation.PhaseA = p[0];
    s.Animation.PhaseB = p[1];
    s.Animation.PhaseC = p[2];
    BuildRotationMatrix(s);
    M3 za, xb, zc, t, want;
    rz(p[0], za);
    rx(p[1], xb);
    rz(p[2], zc);
    mul(zc, xb, t);
    mul(t, za, want);
    const RotationMatrixT& m = s.RotationMatrix;
    const ext got[3][3] = {{m.M11, m.M12, m.M13}, {m.M21, m.M22, m.M23}, {m.M31, m.M32, m.M33}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(NearL(got[i][j], want[i][j], 1e-17L)) << "M" << i + 1 << j + 1;
  }
}

TEST(RotationMatrix, WavesFollowThePattern) {
  const ext a = 0.7L, b = 2.3L, c = 5.1L;
  struct Case {
    int algoritm;
    ext waveA, waveB;
  };
  const Case cases[] = {
      {2, std::sin(k2Pi * a) / 2, std::sin(k2Pi * b) / 2},
      {4, std::sin(k2Pi * a) + std::sin(k2Pi * c), std::sin(k2Pi * b) + std::sin(k2Pi * a)},
      {1, std::sin(a), std::sin(b)},
      {22, std::sin(a), std::sin(b)},
      {0, std::sin(a), std::sin(b)},
      {31, std::sin(a), std::sin(b)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.algoritm);
    SaverState& s = FreshState();
    s.Settings.Algoritm = k.algoritm;
    s.Animation.PhaseA = a;
    s.Animation.PhaseB = b;
    s.Animation.PhaseC = c;
    BuildRotationMatrix(s);
    EXPECT_TRUE(NearL(s.WaveA, k.waveA, 1e-17L));
    EXPECT_TRUE(NearL(s.WaveB, k.waveB, 1e-17L));
  }
}

}  // namespace
}  // namespace velorin
