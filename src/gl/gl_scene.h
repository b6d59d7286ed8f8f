// The OpenGL 1.1 scene every window shares, and the drawing of a frame.
// Creating and making a context current is the shell's job; these calls work
// on whatever context is current.
#pragma once

#include "app/session.h"
#include "render/saver_state.h"

namespace velorin {

// How the stream reaches OpenGL: one glBegin/glEnd batch of immediate-mode
// calls, or client vertex arrays drawn in ordered chunks. Both give the same
// pixels; the arrays are much faster on software renderers.
enum class GlPath { Immediate, Arrays };

// Viewport (0, viewportBottom, ViewWidth, ViewHeight), the square
// orthographic projection, culling, normalisation, lighting and material.
void InitGL(const SurfaceState& s, int viewportBottom);

// One frame: the CPU side (phases, rotation, per-point pass), then the
// triangle stream. The caller clears before and swaps after.
void RenderFrame(SaverSession& session, GlPath path = GlPath::Arrays);
void RenderFrame(SaverState& s, GlPath path = GlPath::Arrays);

// Only the drawing of the stream, for callers that prepared the frame.
void DrawTriangles(const SurfaceState& s, GlPath path = GlPath::Arrays);

}  // namespace velorin
