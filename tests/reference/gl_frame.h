// The straightforward frame drawn in immediate mode: one glBegin/glEnd batch
// holding exactly the calls of the stream, one normal per triangle, then
// colour and position per vertex. The saver's vertex chunks must give the
// same pixels.
#pragma once

#include "render/saver_state.h"

namespace velorin {

// The stream of the state as it stands, in one batch.
void DrawTriangles(const SurfaceState& s);

// PrepareFrame, then DrawTriangles. The caller clears before.
void RenderFrame(SaverState& s);

}  // namespace velorin
