// Brings a fresh state to the first frame from the tool's options: settings,
// picture and grid size, seed, then the generator's three steps with the
// explicit animation state applied between them.
#pragma once

#include <cstdint>

#include "platform/headless/render_options.h"
#include "surface/state.h"

namespace velorin {

// A seed from the clock, for runs without --seed.
std::uint64_t ClockSeed();

// Sets settings, ViewWidth/ViewHeight, GridRows/GridCols and the seed, then:
// WaveA/WaveB (--waves), BaseFill, DrawAnimation, the phases and rates
// (--phases, --rates), PatternPass.
void SetUpSurface(const RenderOptions& options, std::uint64_t seed, SaverState& s);

}  // namespace velorin
