#include "platform/headless/surface_setup.h"

#include <chrono>

namespace velorin {

std::uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

SessionStart RenderStart(const RenderOptions& o, std::uint64_t seed) {
  SessionStart start;
  start.settings = o.Settings;
  start.settings.Rands = false;
  start.viewWidth = o.ViewWidth;
  start.viewHeight = o.ViewHeight;
  start.seed = seed;
  start.threads = o.Threads;
  if (o.HasGrid) {
    start.rule = SizingRule::Explicit;
    start.grid = {o.GridRows, o.GridCols};
  }
  // Patterns 21 and 22 read the waves; nothing before the pattern pass does.
  start.beforePatternPass = [o](SaverState& s) {
    if (o.HasWaves) {
      s.WaveA = o.Waves[0];
      s.WaveB = o.Waves[1];
    }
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
  };
  return start;
}

}  // namespace velorin
