// What a run of the tool starts its session with: settings, picture and
// grid, seed, and the explicit animation state applied between the
// generator's animation draw and its pattern pass.
#pragma once

#include <cstdint>

#include "app/session.h"
#include "platform/headless/render_options.h"

namespace velorin {

// The session's start for these options. The tool never draws a pattern at
// random: it draws the --fractal it is given. The grid follows the
// full-screen rule unless --grid names it.
SessionStart RenderStart(const RenderOptions& options, std::uint64_t seed);

}  // namespace velorin
