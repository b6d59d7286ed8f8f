// The OpenGL 1.1 scene every window shares, and the drawing of a frame.
// Creating and making a context current is the shell's job; these calls work
// on whatever context is current.
#pragma once

#include "surface/state.h"

namespace velorin {

// Viewport (0, viewportBottom, ViewWidth, ViewHeight), the square
// orthographic projection, culling, normalisation, lighting and material.
void InitGL(const SaverState& s, int viewportBottom);

// One frame: AdvancePhases, BuildRotationMatrix, the per-point pass, then
// the triangle stream as one GL_TRIANGLES batch. The caller clears before
// and swaps after.
void RenderFrame(SaverState& s);

// Only the drawing of the stream, for callers that prepared the frame.
void DrawTriangles(const SaverState& s);

}  // namespace velorin
