// The OpenGL 1.1 scene every window shares, and the drawing of a frame.
// Creating and making a context current is the shell's job; these calls work
// on whatever context is current.
#pragma once

#include "app/session.h"
#include "render/saver_state.h"
#include "render/vertex_chunk.h"

namespace velorin {

// A shell drives the picture with these calls on the context it made
// current: the session started, InitGL once; Reshape on a new picture size;
// DrawFrame on every tick, then it swaps the buffers itself.

// Viewport (0, viewportBottom, width, height) for a picture of that size,
// the square orthographic projection, culling, normalisation, lighting and
// material.
void InitGL(int width, int height, int viewportBottom);

// A new picture size: the session's grid rebuilt for it and the viewport
// set anew.
void Reshape(SaverSession& session, int width, int height, int viewportBottom);

// Clears the colour and depth buffers, then RenderFrame.
void DrawFrame(SaverSession& session);

// One frame: the CPU side (phases, rotation, per-point pass) and the
// triangle stream, recorded into vertex chunks by the session's workers and
// drawn here band by band.
void RenderFrame(SaverSession& session);

// Draws a recorded chunk through client vertex arrays, one array draw per
// run, in order.
//
// Cells that reach outside the view volume (the outermost ones, and any
// corner lifted beyond the depth range) are drawn in draws of their own. A
// driver sends every draw that holds such a vertex through its clipping
// stage, whose cost grows with the size of the draw; keeping them apart lets
// the interior go the fast way. Draws follow the stream's order, so a later
// triangle still covers an earlier one exactly as in a single batch.
//
// The two triangles of a cell always share a draw: a software renderer may
// rasterise a pair that forms a flat-shaded rectangle as one rectangle,
// which rounds differently from two lone triangles.
void DrawChunk(const VertexChunk& chunk);

}  // namespace velorin
