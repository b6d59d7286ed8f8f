// The fast CPU side of a frame against the straightforward one it stands in
// for: the per-point pass with its modes chosen per frame and split across
// threads, the pattern pass split across threads, and the stream recorded
// into vertex chunks. Every value must be the reference's, bit for bit, for
// any number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "reference/frame.h"
#include "reference/triangles.h"
#include "render/frame.h"
#include "render/frame_pipeline.h"
#include "surface/worker_pool.h"
#include "test_support.h"

namespace velorin {
namespace {

// A grid with the given pattern generated from `seed`, and random phases and
// waves so that every frame turns the colours differently.
std::unique_ptr<SaverState> MakeState(int pattern, int color, int bright, std::uint64_t seed,
                                      int rows = 23, int cols = 37) {
  auto s = SaverState::Create();
  s->Settings = DefaultSettings();
  s->Settings.Algoritm = pattern;
  s->Settings.Color = color;
  s->Settings.Bright = bright;
  s->Settings.Speed = 100;
  s->SizeGrid(rows, cols);
  s->Rng->Seed(seed);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> phase(0.0, 6.28), wave(-1.0, 1.0);
  BaseFill(*s);
  DrawAnimation(*s);
  s->Animation.PhaseA = phase(rng);
  s->Animation.PhaseB = phase(rng);
  s->Animation.PhaseC = phase(rng);
  s->WaveA = wave(rng);
  s->WaveB = wave(rng);
  PatternPass(*s);
  return s;
}

// Copies grid, animation and random source of `from` into a fresh state.
std::unique_ptr<SaverState> Clone(const SaverState& from) {
  auto s = SaverState::Create();
  s->Settings = from.Settings;
  s->SizeGrid(from.GridRows, from.GridCols);
  s->Animation = from.Animation;
  s->WaveA = from.WaveA;
  s->WaveB = from.WaveB;
  s->DefaultRandom = from.DefaultRandom;
  for (auto arr : {&SurfaceGrid::CellX, &SurfaceGrid::CellY, &SurfaceGrid::CellZ,
                   &SurfaceGrid::CellJitter, &SurfaceGrid::CellRed, &SurfaceGrid::CellGreen,
                   &SurfaceGrid::CellBlue, &SurfaceGrid::PatternA, &SurfaceGrid::PatternB,
                   &SurfaceGrid::PatternC})
    for (int i = 0; i <= from.LastRow(); ++i)
      std::memcpy((s->Grid.*arr)[i], (from.Grid.*arr)[i], (from.LastCol() + 1) * sizeof(ext));
  return s;
}

// Every extended value the fast path writes is checked against the
// reference's, all 80 bits of it.
struct Compare {
  std::string first;
  long worse = 0;
  void Value(const char* what, int i, int j, ext fast, ext ref) {
    if (std::memcmp(&fast, &ref, 10) == 0) return;  // the padding is not the value's
    if (!worse++) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s at (%d, %d): fast %.21Lg, reference %.21Lg", what, i, j,
                    fast, ref);
      first = buf;
    }
  }
  void Grids(const SaverState& fast, const SaverState& ref) {
    const struct {
      const char* name;
      CellArray SurfaceGrid::*arr;
    } arrays[] = {{"PatternA", &SurfaceGrid::PatternA}, {"PatternB", &SurfaceGrid::PatternB},
                  {"PatternC", &SurfaceGrid::PatternC}, {"CellRed", &SurfaceGrid::CellRed},
                  {"CellGreen", &SurfaceGrid::CellGreen}, {"CellBlue", &SurfaceGrid::CellBlue},
                  {"CellZ", &SurfaceGrid::CellZ}};
    for (const auto& a : arrays)
      for (int i = 0; i <= ref.LastRow(); ++i)
        for (int j = 0; j <= ref.LastCol(); ++j)
          Value(a.name, i, j, (fast.Grid.*a.arr)[i][j], (ref.Grid.*a.arr)[i][j]);
  }
};

// All patterns x colour modes x relief modes (and a value outside each
// range), three frames each, on one and on two threads.
TEST(FastFrame, EveryModeMatchesTheStraightforwardPass) {
  WorkerPool two(2);
  WorkerPool one(1);
  Compare cmp;
  for (int pattern = 0; pattern <= 31; ++pattern) {
    for (int color = 0; color <= 11; ++color) {
      for (int bright : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        const std::uint64_t seed = 1000u * pattern + 50u * color + bright;
        auto ref = MakeState(pattern, color, bright, seed, 9, 13);
        auto fast = Clone(*ref);
        WorkerPool& pool = (pattern + color + bright) % 2 ? two : one;
        for (int f = 0; f < 3; ++f) {
          PrepareFrame(*ref);
          PrepareFrameFast(*fast, pool);
        }
        const long before = cmp.worse;
        cmp.Grids(*fast, *ref);
        EXPECT_EQ(cmp.worse, before) << "pattern " << pattern << " colour " << color
                                     << " effects " << bright << ": " << cmp.first;
        if (cmp.worse > 20) return;
      }
    }
  }
}

// Larger grids, where a thread gets several row blocks, and the random
// draws of the phases (the fast path must draw the same numbers).
TEST(FastFrame, SameFramesForAnyNumberOfThreads) {
  for (int pattern : {4, 2, 26}) {
    auto ref = MakeState(pattern, 3, 1, 99, 61, 45);
    std::vector<std::unique_ptr<SaverState>> fast;
    std::vector<std::unique_ptr<WorkerPool>> pools;
    for (int threads : {1, 2, 3}) {
      fast.push_back(Clone(*ref));
      pools.push_back(std::make_unique<WorkerPool>(threads));
    }
    for (int f = 0; f < 4; ++f) {
      PrepareFrame(*ref);
      for (std::size_t k = 0; k < fast.size(); ++k) PrepareFrameFast(*fast[k], *pools[k]);
    }
    const std::int32_t refNext = ref->Rng->Random(1000000);
    for (std::size_t k = 0; k < fast.size(); ++k) {
      Compare cmp;
      cmp.Grids(*fast[k], *ref);
      EXPECT_EQ(cmp.worse, 0) << "pattern " << pattern << ", " << k + 1 << " threads: " << cmp.first;
      EXPECT_TRUE(velorin_test::SameBits(fast[k]->Animation, ref->Animation));
      EXPECT_EQ(fast[k]->Rng->Random(1000000), refNext)
          << "the random source must be left where the reference leaves it";
    }
  }
}

TEST(FastFrame, PatternPassOnThreadsMatchesTheSingleThreadedOne) {
  WorkerPool pool(3);
  for (int pattern = 1; pattern <= 30; ++pattern) {
    auto ref = MakeState(pattern, 3, 4, 7 * pattern, 40, 31);
    auto par = Clone(*ref);
    PatternPass(*par, pool);  // over the same positions and animation
    PatternPass(*ref);
    Compare cmp;
    cmp.Grids(*par, *ref);
    EXPECT_EQ(cmp.worse, 0) << "pattern " << pattern << ": " << cmp.first;
  }
}

// Pattern 1's pass and live pattern 4's frames keep terms of X alone per
// column and of Y alone per row, so a grid whose positions break the
// staggered layout must still get the reference's values bit for bit: here
// some X differ from row to row of the same parity, some Y along a row, one
// row repeats its neighbour's X, and +0 and -0 both occur.
void BreakTheLayout(SaverState& s) {
  for (int j = 0; j <= s.LastCol(); j += 3) s.Grid.CellX[6][j] += 0.01L * j;
  for (int j = 0; j <= s.LastCol(); j += 5) s.Grid.CellY[9][j] = -s.Grid.CellY[9][j] + 1e-9L;
  for (int j = 0; j <= s.LastCol(); ++j) s.Grid.CellX[13][j] = s.Grid.CellX[12][j];
  s.Grid.CellX[20][0] = -0.0L;
  s.Grid.CellX[22][0] = 0.0L;
}

void ExpectSameBits(const SaverState& fast, const SaverState& ref,
                    std::initializer_list<CellArray SurfaceGrid::*> arrays, const std::string& what) {
  for (auto arr : arrays)
    for (int i = 0; i <= ref.LastRow(); ++i)
      for (int j = 0; j <= ref.LastCol(); ++j)  // the 80 bits, not the padding
        ASSERT_EQ(std::memcmp(&(fast.Grid.*arr)[i][j], &(ref.Grid.*arr)[i][j], 10), 0)
            << what << ", cell (" << i << ", " << j << ")";
}

TEST(FastFrame, TermsOfXOrYAloneAreKeptOnlyForTheSamePosition) {
  for (bool irregular : {false, true}) {
    for (int threads : {1, 2, 3}) {
      const std::string what = std::to_string(threads) + " threads" +
                               (irregular ? ", irregular positions" : ", staggered grid");
      WorkerPool pool(threads);
      auto ref = MakeState(1, 3, 4, 17, 40, 31);
      if (irregular) BreakTheLayout(*ref);
      auto fast = Clone(*ref);
      PatternPass(*fast, pool);
      PatternPass(*ref);
      ExpectSameBits(*fast, *ref, {&SurfaceGrid::PatternA, &SurfaceGrid::PatternB,
                                   &SurfaceGrid::PatternC}, "pattern 1, " + what);

      auto live = MakeState(4, 3, 1, 23, 40, 31);
      if (irregular) BreakTheLayout(*live);
      auto pipelined = Clone(*live);
      auto whole = Clone(*live);
      FramePipeline pipeline;
      for (int frame = 0; frame < 2; ++frame) {
        PrepareFrame(*live);
        PrepareFrameFast(*whole, pool);
        pipeline.Run(*pipelined, pool, [](const VertexChunk&) {});
      }
      for (const SaverState* fastLive : {whole.get(), pipelined.get()})
        ExpectSameBits(*fastLive, *live, {&SurfaceGrid::CellRed, &SurfaceGrid::CellGreen,
                                          &SurfaceGrid::CellBlue, &SurfaceGrid::CellZ},
                       "live pattern 4, " + what);
    }
  }
}

// A stream flattened to vertices, each with the clipping flag of its run.
struct Recorded {
  std::vector<ArrayVertex> vertices;
  std::vector<bool> clipped;  // per vertex
  void Add(const VertexChunk& chunk) {
    for (const VertexRun& run : chunk.Runs())
      for (std::size_t v = run.first; v < run.first + run.count; ++v) {
        vertices.push_back(chunk.Vertices()[v]);
        clipped.push_back(run.clipped);
      }
  }
  // The stream as EmitTriangles gives it. A cell (two triangles) is clipped
  // when any of its corners lies outside the view's interior.
  void Add(const std::vector<velorin_test::Tri>& tris) {
    for (std::size_t t = 0; t + 1 < tris.size(); t += 2) {
      bool outside = false;
      for (std::size_t k = t; k < t + 2; ++k)
        for (const Corner& c : tris[k].v) outside = outside || OutsideInterior(c.pos);
      for (std::size_t k = t; k < t + 2; ++k)
        for (const Corner& c : tris[k].v) {
          vertices.push_back({tris[k].n, c.colour, c.pos});
          clipped.push_back(outside);
        }
    }
  }
};

// The saver's frame: points and stream made band by band on the workers
// while the caller takes the bands in order. Values and stream as the
// straightforward PrepareFrame and EmitTriangles give them, on any number
// of threads, frame after frame.
TEST(FastFrame, PipelinedFrameIsTheStraightforwardFrameAndStream) {
  for (int threads : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    WorkerPool pool(threads);
    auto ref = MakeState(4, 8, 4, 5, 70, 150);
    auto fast = Clone(*ref);
    FramePipeline pipeline;
    for (int frame = 0; frame < 3; ++frame) {
      if (frame == 2) {  // a corner beyond the depth range inside the picture
        ref->Settings.Bright = 0;
        fast->Settings.Bright = 0;
        ref->Grid.CellZ[10][20] = 1.5L;
        fast->Grid.CellZ[10][20] = 1.5L;
      }
      PrepareFrame(*ref);
      velorin_test::RecordingSink whole;
      EmitTriangles(*ref, whole);
      Recorded expected;
      expected.Add(whole.tris);
      Recorded got;
      int chunks = 0;
      pipeline.Run(*fast, pool, [&](const VertexChunk& c) {
        got.Add(c);
        ++chunks;
      });
      Compare cmp;
      cmp.Grids(*fast, *ref);
      EXPECT_EQ(cmp.worse, 0) << "frame " << frame << ": " << cmp.first;
      EXPECT_GT(chunks, 2) << "a stream this size comes in several chunks";
      ASSERT_EQ(got.vertices.size(), 6u * 70 * 150);
      ASSERT_EQ(got.vertices.size(), expected.vertices.size());
      EXPECT_EQ(std::memcmp(got.vertices.data(), expected.vertices.data(),
                            got.vertices.size() * sizeof(ArrayVertex)),
                0)
          << "frame " << frame;
      EXPECT_EQ(got.clipped, expected.clipped) << "frame " << frame;
      if (frame == 2) {
        // The border cells are the clipped ones, and the lifted corner's.
        EXPECT_TRUE(got.clipped.front());
        EXPECT_FALSE(got.clipped[6 * 150 + 6 * 5]);        // row 1, cell 5
        EXPECT_TRUE(got.clipped[6 * 150 + 6 * 149]);       // row 1, last cell
        EXPECT_TRUE(got.clipped[6 * (10 * 150 + 20)]);     // a cell with the lifted corner
        EXPECT_FALSE(got.clipped[6 * (10 * 150 + 22)]);
      }
    }
  }
}

}  // namespace
}  // namespace velorin
