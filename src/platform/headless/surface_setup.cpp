#include "platform/headless/surface_setup.h"

#include <chrono>

#include "settings/grid_sizing.h"
#include "surface/generator.h"

namespace velorin {

std::uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void SetUpSurface(const RenderOptions& o, std::uint64_t seed, SaverState& s) {
  s.Settings = o.Settings;
  s.ViewWidth = o.ViewWidth;
  s.ViewHeight = o.ViewHeight;
  if (o.HasGrid) {
    s.GridRows = o.GridRows;
    s.GridCols = o.GridCols;
  } else {
    const GridSize g = SaverGridSize(o.ViewWidth, o.ViewHeight, o.Settings.Detail);
    s.GridRows = g.rows;
    s.GridCols = g.cols;
  }
  s.Rng->Seed(seed);
  if (o.HasWaves) {
    s.WaveA = o.Waves[0];
    s.WaveB = o.Waves[1];
  }
  BaseFill(s);
  DrawAnimation(s);
  AnimationState& a = s.Animation;
  if (o.HasPhases) {
    a.PhaseA = o.Phases[0];
    a.PhaseB = o.Phases[1];
    a.PhaseC = o.Phases[2];
  }
  if (o.HasRates) {
    a.RateA = o.Rates[0];
    a.RateB = o.Rates[1];
    a.RateC = o.Rates[2];
  }
  PatternPass(s);
}

}  // namespace velorin
