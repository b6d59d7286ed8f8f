// Generation and the CPU side of a frame at the grid sizes that matter:
// 1080p at detail 18, 4K at detail 19, and the full grid.
#include <benchmark/benchmark.h>

#include <memory>

#include "render/frame.h"
#include "render/triangles.h"
#include "render/saver_state.h"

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

void BM_GenerateSurface(benchmark::State& b) {
  SaverState& s = SharedState();
  Configure(s, b);
  s.Settings.Algoritm = static_cast<int>(b.range(1));
  for (auto _ : b) {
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

// Arguments: grid, pattern, colour mode, relief mode.
void BM_RenderFrameCpu(benchmark::State& b) {
  SaverState& s = SharedState();
  Configure(s, b);
  s.Settings.Algoritm = static_cast<int>(b.range(1));
  s.Settings.Color = static_cast<int>(b.range(2));
  s.Settings.Bright = static_cast<int>(b.range(3));
  s.Settings.Speed = 50;
  velorin::GenerateSurface(s);
  ChecksumSink sink;
  for (auto _ : b) {
    velorin::PrepareFrame(s);
    velorin::EmitTriangles(s, sink);
    benchmark::DoNotOptimize(sink.sum);
  }
  SetLabels(b, s);
  b.counters["triangles"] = 2.0 * s.GridRows * s.GridCols;
}

void GenerateArgs(benchmark::internal::Benchmark* bm) {
  bm->ArgNames({"grid", "pattern"});
  for (int g = 0; g < 3; ++g) {
    for (int pattern : {7, 1, 26}) bm->Args({g, pattern});
  }
}

void FrameArgs(benchmark::internal::Benchmark* bm) {
  bm->ArgNames({"grid", "pattern", "color", "effects"});
  for (int g = 0; g < 3; ++g) {
    bm->Args({g, 1, 3, 4});  // the defaults
    bm->Args({g, 4, 3, 1});  // live pattern 4 with relief 1: the heaviest
  }
}

BENCHMARK(BM_GenerateSurface)->Apply(GenerateArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RenderFrameCpu)->Apply(FrameArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
