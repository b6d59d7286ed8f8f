/*
 * Turns the parsed options into a session start; waves, phases and rates are copied only when
 * their Has flag is set, so an option not given leaves the start's own value standing.
 */
#include "platform/headless/surface_setup.h"

namespace velorin {

SessionStart RenderStart(const RenderOptions& o, std::uint64_t seed) {
  SessionStart start;
  start.settings = o.Settings;
  start.settings.Rands = false;
  start.viewWidth = o.ViewWidth;
  start.viewHeight = o.ViewHeight;
  start.seed = seed;
  if (o.HasGrid) {
    start.rule = SizingRule::Explicit;
    start.grid = {o.GridRows, o.GridCols};
  }
  if (o.HasWaves) start.waves = {{o.Waves[0], o.Waves[1]}};
  if (o.HasPhases) start.phases = {{o.Phases[0], o.Phases[1], o.Phases[2]}};
  if (o.HasRates) start.rates = {{o.Rates[0], o.Rates[1], o.Rates[2]}};
  return start;
}

}  // namespace velorin
