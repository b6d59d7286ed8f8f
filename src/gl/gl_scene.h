// The OpenGL 1.1 scene every window shares, and the drawing of a frame.
// Creating and making a context current is the shell's job; these calls work
// on whatever context is current.
#pragma once

#include "app/session.h"
#include "render/saver_state.h"

namespace velorin {

// Viewport (0, viewportBottom, ViewWidth, ViewHeight), the square
// orthographic projection, culling, normalisation, lighting and material.
void InitGL(const SurfaceState& s, int viewportBottom);

// One frame: the CPU side (phases, rotation, per-point pass), then the
// triangle stream as one GL_TRIANGLES batch. The caller clears before and
// swaps after.
void RenderFrame(SaverSession& session);
void RenderFrame(SaverState& s);

// Only the drawing of the stream, for callers that prepared the frame.
void DrawTriangles(const SurfaceState& s);

}  // namespace velorin
