// The heart under unmasked floating-point traps: every pattern, colour and
// relief mode on several grids and phase sets, and a long soak at full speed,
// each frame made as the saver makes it. A trap kills the test process with
// SIGFPE, which fails the test.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "render/frame.h"
#include "render/frame_pipeline.h"
#include "render/vertex_chunk.h"
#include "settings/grid_sizing.h"
#include "surface/generator.h"
#include "surface/worker_pool.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::FpTrapScope;
using velorin_test::FreshState;
using velorin_test::RecordingRandom;

// The traps the sweep relies on do fire, for the x87 instructions the heart
// uses as well as for plain arithmetic.
TEST(TrapScopeDeathTest, UnmaskedTrapsFire) {
  EXPECT_EXIT(
      {
        FpTrapScope traps;
        volatile ext zero = 0;
        volatile ext r = 1.0L / zero;
        std::printf("%d\n", static_cast<int>(r + 1));
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGFPE), "");
  EXPECT_EXIT(
      {
        FpTrapScope traps;
        volatile ext minusOne = -1;
        volatile ext r = Sqrt(minusOne);
        std::printf("%d\n", static_cast<int>(r + 1));
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGFPE), "");
  EXPECT_EXIT(
      {
        FpTrapScope traps;
        volatile ext zero = 0;
        volatile ext r = Ln(zero);
        std::printf("%d\n", static_cast<int>(r + 1));
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGFPE), "");
}

TEST(TrapScope, RestoresTheCallersMasks) {
  const int before = fegetexcept();
  {
    FpTrapScope traps;
    EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  EXPECT_EQ(fegetexcept(), before);
}

// Checks every vertex a frame hands on, and counts the triangles.
struct FiniteCheck {
  long triangles = 0;
  long bad = 0;
  void operator()(const VertexChunk& chunk) {
    triangles += static_cast<long>(chunk.VertexCount() / 3);
    for (std::size_t k = 0; k < chunk.VertexCount(); ++k) {
      const ArrayVertex& v = chunk.Vertices()[k];
      if (!velorin_test::Finite(v.pos) || !velorin_test::Finite(v.colour) ||
          !velorin_test::Finite(v.normal))
        ++bad;
    }
  }
};

// Frames as the saver makes them (the per-point pass, then the stream
// recorded into chunks), all on the calling thread: the traps are unmasked
// on that thread only.
struct SaverFrames {
  WorkerPool pool{1};
  FramePipeline pipeline;
  void Frame(SaverState& s, FiniteCheck& check) { pipeline.Run(s, pool, check); }
};

// The first cell in use holding a value that is not finite, or "" if none.
std::string FirstNonFinite(const SaverState& s) {
  const SurfaceGrid& g = s.Grid;
  const struct {
    const char* name;
    const CellArray* a;
  } arrays[] = {{"CellX", &g.CellX},         {"CellY", &g.CellY},       {"CellZ", &g.CellZ},
                {"CellJitter", &g.CellJitter}, {"CellRed", &g.CellRed},   {"CellGreen", &g.CellGreen},
                {"CellBlue", &g.CellBlue},   {"PatternA", &g.PatternA}, {"PatternB", &g.PatternB},
                {"PatternC", &g.PatternC}};
  for (const auto& arr : arrays)
    for (int i = 0; i <= s.LastRow(); ++i)
      for (int j = 0; j <= s.LastCol(); ++j)
        if (!velorin_test::Finite((*arr.a)[i][j]))
          return std::string(arr.name) + "[" + std::to_string(i) + "][" + std::to_string(j) + "]";
  const RotationMatrixT& m = s.RotationMatrix;
  for (ext v : {m.M11, m.M12, m.M13, m.M21, m.M22, m.M23, m.M31, m.M32, m.M33, s.WaveA, s.WaveB,
                s.Animation.PhaseA, s.Animation.PhaseB, s.Animation.PhaseC, s.Animation.RateA,
                s.Animation.RateB, s.Animation.RateC})
    if (!velorin_test::Finite(v)) return "matrix, waves or animation";
  return "";
}

// Phase sets a frame can start from: drawn, all zero, and one step beyond
// each bound (the farthest a phase ever gets).
struct PhaseSet {
  const char* name;
  bool drawn;
  ext a, b, c;
};
const PhaseSet kPhaseSets[] = {
    {"drawn", true, 0, 0, 0},
    {"zero", false, 0, 0, 0},
    {"beyond 2pi", false, k2Pi + 0.0214L, k2Pi + 0.0214L, k2Pi + 0.0214L},
    {"below 0", false, -0.0214L, -0.0214L, -0.0214L},
    {"mixed", false, -0.0214L, k2Pi + 0.0214L, 3.1L},
};

// Every pattern (and numbers outside 1..30) x every colour mode x every
// relief mode (both with values outside 1..10), on grids from one cell to
// thin strips, from each phase set at full speed. Patterns 21 and 22 are
// generated again after the frames, so they also see the waves a frame left.
TEST(TrapSweep, AllPatternsColourAndReliefModesStayFinite) {
  const int grids[][2] = {{1, 1}, {2, 3}, {10, 10}, {9, 17}, {1, 40}, {40, 1}};
  const int patterns[] = {-1, 0, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 45};
  long frames = 0;
  SaverFrames saver;
  for (const auto& gr : grids) {
    for (int pattern : patterns) {
      SCOPED_TRACE(std::to_string(gr[0]) + "x" + std::to_string(gr[1]) + " pattern " +
                   std::to_string(pattern));
      RecordingRandom rng(static_cast<std::uint64_t>(pattern + 1000 * gr[1]));
      SaverState& s = FreshState(&rng);
      s.GridRows = gr[0];
      s.GridCols = gr[1];
      s.Settings = {100, 4, pattern, 18, 3, true};
      FpTrapScope traps;
      GenerateSurface(s);
      for (const PhaseSet& ps : kPhaseSets) {
        if (!ps.drawn) {
          s.Animation.PhaseA = ps.a;
          s.Animation.PhaseB = ps.b;
          s.Animation.PhaseC = ps.c;
        }
        for (int colour = 0; colour <= 11; ++colour) {
          for (int relief = 0; relief <= 11; ++relief) {
            s.Settings.Color = colour;
            s.Settings.Bright = relief;
            FiniteCheck check;
            saver.Frame(s, check);
            ++frames;
            ASSERT_EQ(check.bad, 0) << ps.name << " colour " << colour << " relief " << relief;
            ASSERT_EQ(check.triangles, 2L * gr[0] * gr[1]);
          }
        }
        const std::string bad = FirstNonFinite(s);
        ASSERT_EQ(bad, "") << ps.name;
        GenerateSurface(s);  // with the waves of the last frame
        ASSERT_EQ(FirstNonFinite(s), "") << ps.name << ", regenerated";
      }
      ASSERT_EQ(traps.Raised(), 0);
    }
  }
  EXPECT_EQ(frames, 6L * 34 * 5 * 144);
}

// Generation alone over large grids and dense lines (the whole range of X
// and Y finely sampled), with the waves and PhaseC at their extremes: the
// largest waves come from live pattern 4 (up to 2), the largest PhaseC is one
// step beyond 2pi.
TEST(TrapSweep, GenerationOnLargeGridsStaysFinite) {
  const int grids[][2] = {{216, 384}, {1, 960}, {600, 1}};
  const ext extremes[][3] = {{0, 0, 0}, {k2Pi + 0.0214L, 2, -2}, {6.279L, -2, 2}};
  for (const auto& gr : grids) {
    for (int pattern = 0; pattern <= 31; ++pattern) {
      for (const auto& x : extremes) {
        SCOPED_TRACE(std::to_string(gr[0]) + "x" + std::to_string(gr[1]) + " pattern " +
                     std::to_string(pattern));
        SaverState& s = FreshState();
        s.GridRows = gr[0];
        s.GridCols = gr[1];
        s.Settings.Algoritm = pattern;
        s.WaveA = x[1];
        s.WaveB = x[2];
        FpTrapScope traps;
        BaseFill(s);
        DrawAnimation(s);
        s.Animation.PhaseC = x[0];
        PatternPass(s);
        ASSERT_EQ(FirstNonFinite(s), "");
        ASSERT_EQ(traps.Raised(), 0);
        if (pattern != 21 && pattern != 22) break;  // only these read the extremes
      }
    }
  }
}

// Values from an edited registry go through sizing, generation and frames
// without a trap and without writing outside the grid.
TEST(TrapSweep, OutOfRangeSettingsEndToEnd) {
  const SaverSettings settings[] = {
      {50, 0, 45, 0, 0, true},    {50, 11, 31, 21, 11, false}, {100, 4, 0, 23, 3, true},
      {100, -1, 7, -5, -2, false}, {100, 4, 26, 1000, 3, true}, {-100, 4, 4, 18, 3, true},
      {100000, 8, 2, 18, 5, false},
  };
  const int displays[][2] = {{1920, 1080}, {3440, 1440}, {0, 0}, {800, 1}};
  SaverFrames saver;
  for (const SaverSettings& st : settings) {
    for (const auto& d : displays) {
      SCOPED_TRACE("detail " + std::to_string(st.Detail) + " algoritm " +
                   std::to_string(st.Algoritm) + " on " + std::to_string(d[0]) + "x" +
                   std::to_string(d[1]));
      SaverState& s = FreshState();
      s.Settings = st;
      FpTrapScope traps;
      const GridSize g = SaverGridSize(d[0], d[1], st.Detail);
      s.GridRows = g.rows;
      s.GridCols = g.cols;
      GenerateSurface(s);
      FiniteCheck check;
      for (int f = 0; f < 3; ++f) saver.Frame(s, check);
      ASSERT_EQ(check.bad, 0);
      ASSERT_EQ(FirstNonFinite(s), "");
      ASSERT_EQ(traps.Raised(), 0);
      ASSERT_EQ(s.Rng, &s.DefaultRandom);  // nothing ran past the grid into the state
    }
  }
}

// A million frames at Speed 100 on a small grid: the phases never get more
// than one step outside 0..2pi, they keep bouncing between both ends, and
// nothing becomes NaN. The live patterns and every colour and relief mode
// take turns.
TEST(Soak, MillionFramesAtFullSpeed) {
  constexpr long kFrames = 1000000;
  RecordingRandom rng(7);
  SaverState& s = FreshState(&rng);
  s.GridRows = 2;
  s.GridCols = 2;
  s.Settings = {100, 4, 4, 18, 3, true};
  GenerateSurface(s);
  rng.bounds.clear();

  // The largest step of each phase at Speed 100: 10 * (K + (N-1)/D).
  const ext maxStep[3] = {10 * (0.00012L + 399 / 200000.0L), 10 * (0.00013L + 499 / 250000.0L),
                          10 * (0.00014L + 599 / 300000.0L)};
  ext low[3] = {k2Pi, k2Pi, k2Pi}, high[3] = {0, 0, 0};
  long outside = 0, nonFinite = 0, badRates = 0;
  long firstBadFrame = -1;
  SaverFrames saver;
  FiniteCheck check;
  {
    FpTrapScope traps;
    for (long f = 0; f < kFrames; ++f) {
      s.Settings.Algoritm = (f / 100000) % 2 == 0 ? 4 : 2;
      s.Settings.Color = 1 + static_cast<int>((f / 1000) % 10);
      s.Settings.Bright = 1 + static_cast<int>((f / 10000) % 10);
      saver.Frame(s, check);
      const AnimationState& a = s.Animation;
      const ext phase[3] = {a.PhaseA, a.PhaseB, a.PhaseC};
      const ext rate[3] = {a.RateA, a.RateB, a.RateC};
      for (int k = 0; k < 3; ++k) {
        if (phase[k] < low[k]) low[k] = phase[k];
        if (phase[k] > high[k]) high[k] = phase[k];
        if (phase[k] < -maxStep[k] || phase[k] > k2Pi + maxStep[k]) ++outside;
        if (std::fabs(rate[k]) * 10 > maxStep[k] || rate[k] == 0) ++badRates;
      }
      bool finite = velorin_test::Finite(s.WaveA) && velorin_test::Finite(s.WaveB);
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
          finite = finite && velorin_test::Finite(s.Grid.CellRed[i][j]) &&
                   velorin_test::Finite(s.Grid.CellGreen[i][j]) &&
                   velorin_test::Finite(s.Grid.CellBlue[i][j]) &&
                   velorin_test::Finite(s.Grid.CellZ[i][j]);
      if (!finite) ++nonFinite;
      if ((outside || nonFinite || badRates) && firstBadFrame < 0) firstBadFrame = f;
    }
    EXPECT_EQ(traps.Raised(), 0);
  }
  EXPECT_EQ(outside, 0) << "first bad frame " << firstBadFrame;
  EXPECT_EQ(nonFinite, 0) << "first bad frame " << firstBadFrame;
  EXPECT_EQ(badRates, 0) << "first bad frame " << firstBadFrame;
  EXPECT_EQ(check.bad, 0);
  EXPECT_EQ(check.triangles, 8 * kFrames);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(low[k], 0.05L) << "phase " << k << " never came near 0";
    EXPECT_GT(high[k], k2Pi - 0.05L) << "phase " << k << " never came near 2pi";
  }
  // Every bounce drew one number of its phase's range, and there were many.
  EXPECT_GT(rng.bounds.size(), 3000u);
  for (std::int32_t n : rng.bounds) ASSERT_TRUE(n == 400 || n == 500 || n == 600) << n;
}

}  // namespace
}  // namespace velorin
