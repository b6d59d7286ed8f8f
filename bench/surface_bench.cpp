// Generation and the CPU side of a frame at the grid sizes that matter:
// 1080p at detail 18, 4K at detail 19, and the full grid. Each runs the
// straightforward path (path 0: one thread, ColourCell and ReliefCell per
// point, the stream cell by cell) and the fast one the saver uses (path 1:
// modes chosen per frame, the work split across `threads`, the stream
// recorded into vertex chunks), so that every figure has its baseline from
// the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "reference/frame.h"
#include "reference/triangles.h"
#include "app/session.h"
#include "render/frame.h"
#include "render/frame_pipeline.h"
#include "render/saver_state.h"
#include "surface/worker_pool.h"

namespace {

using velorin::SaverState;

struct GridCase {
  int rows;  // last row index
  int cols;  // last column index
};

constexpr GridCase kGrids[] = {{216, 384}, {540, 960}, {600, 960}};

SaverState& SharedState() {
  static std::unique_ptr<SaverState> state = SaverState::Create();
  return *state;
}

void Configure(SaverState& s, const benchmark::State& b) {
  const GridCase g = kGrids[b.range(0)];
  s.SizeGrid(g.rows, g.cols);
  s.DefaultRandom.Seed(1234);
}

void SetLabels(benchmark::State& b, const SaverState& s) {
  b.counters["cells"] = static_cast<double>((s.GridRows + 1) * (s.GridCols + 1));
  b.SetLabel(std::to_string(s.GridRows + 1) + "x" + std::to_string(s.GridCols + 1));
}

velorin::WorkerPool& Pool(int threads) {
  static std::map<int, std::unique_ptr<velorin::WorkerPool>> pools;
  auto& p = pools[threads];
  if (!p) p = std::make_unique<velorin::WorkerPool>(threads);
  return *p;
}

// Arguments: grid, pattern, path, threads.
void BM_GenerateSurface(benchmark::State& b) {
  SaverState& s = SharedState();
  Configure(s, b);
  s.Settings.Algoritm = static_cast<int>(b.range(1));
  const bool fast = b.range(2) != 0;
  velorin::WorkerPool& pool = Pool(static_cast<int>(b.range(3)));
  for (auto _ : b) {
    if (fast)
      velorin::GenerateSurface(s, pool);
    else
      velorin::GenerateSurface(s);
    benchmark::DoNotOptimize(s.Grid.PatternC[s.GridRows][s.GridCols]);
  }
  SetLabels(b, s);
}

// Stands for the GL batch: consumes every value of the stream so that none
// of it is optimised away, without the cost of a driver.
struct ChecksumSink {
  float sum = 0;
  void Begin() {}
  void Triangle(const velorin::Normal& n, const velorin::Corner& a, const velorin::Corner& c1,
                const velorin::Corner& c2) {
    sum += n.z + a.pos.z + a.colour.x + c1.pos.z + c1.colour.y + c2.pos.z + c2.colour.z;
  }
  void End() {}
};

// Arguments: grid, pattern, colour mode, relief mode, path, threads.
void BM_RenderFrameCpu(benchmark::State& b) {
  SaverState& s = SharedState();
  Configure(s, b);
  s.Settings.Algoritm = static_cast<int>(b.range(1));
  s.Settings.Color = static_cast<int>(b.range(2));
  s.Settings.Bright = static_cast<int>(b.range(3));
  s.Settings.Speed = 50;
  const bool fast = b.range(4) != 0;
  velorin::WorkerPool& pool = Pool(static_cast<int>(b.range(5)));
  velorin::GenerateSurface(s);
  ChecksumSink sink;
  velorin::FramePipeline pipeline;
  for (auto _ : b) {
    if (fast) {
      // What the GL thread does with a chunk, minus the driver.
      pipeline.Run(s, pool, [&](const velorin::VertexChunk& c) {
        sink.sum += c.Vertices()[c.VertexCount() - 1].pos.z + static_cast<float>(c.Runs().size());
      });
    } else {
      velorin::PrepareFrame(s);
      velorin::EmitTriangles(s, sink);
    }
    benchmark::DoNotOptimize(sink.sum);
  }
  SetLabels(b, s);
  b.counters["triangles"] = 2.0 * s.GridRows * s.GridCols;
}

// The straightforward path on one thread, the fast one on one and on two.
constexpr int kPaths[][2] = {{0, 1}, {1, 1}, {1, 2}};

void GenerateArgs(benchmark::internal::Benchmark* bm) {
  bm->ArgNames({"grid", "pattern", "path", "threads"});
  for (int g = 0; g < 3; ++g) {
    for (int pattern : {7, 1, 26})
      for (const auto& p : kPaths) bm->Args({g, pattern, p[0], p[1]});
  }
}

void FrameArgs(benchmark::internal::Benchmark* bm) {
  bm->ArgNames({"grid", "pattern", "color", "effects", "path", "threads"});
  for (int g = 0; g < 3; ++g) {
    for (const auto& p : kPaths) {
      bm->Args({g, 1, 3, 4, p[0], p[1]});  // the defaults
      bm->Args({g, 4, 3, 1, p[0], p[1]});  // live pattern 4 with relief 1: the heaviest
    }
  }
}

// Arguments: displays, threads. One 1920x1080 full-screen field per display,
// each its own session, all on one pool, drawn in turn as the saver's
// windows draw their ticks: the CPU side of one tick of the whole desk.
void BM_DisplaysCpu(benchmark::State& b) {
  velorin::WorkerPool& pool = Pool(static_cast<int>(b.range(1)));
  std::vector<std::unique_ptr<velorin::SaverSession>> sessions;
  for (int d = 0; d < b.range(0); ++d) {
    sessions.push_back(std::make_unique<velorin::SaverSession>(pool));
    velorin::SessionStart start;
    start.settings = velorin::DefaultSettings();
    start.settings.Rands = false;
    start.viewWidth = 1920;
    start.viewHeight = 1080;
    start.seed = 1;
    sessions.back()->Start(start);
  }
  float sum = 0;
  for (auto _ : b) {
    for (auto& session : sessions) {
      session->FrameInChunks([&](const velorin::VertexChunk& c) {
        sum += c.Vertices()[c.VertexCount() - 1].pos.z;
      });
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_GenerateSurface)
    ->Apply(GenerateArgs)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK(BM_RenderFrameCpu)
    ->Apply(FrameArgs)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

}  // namespace

BENCHMARK(BM_DisplaysCpu)
    ->ArgNames({"displays", "threads"})
    ->ArgsProduct({{1, 2}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
