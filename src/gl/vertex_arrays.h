// Drawing the triangle stream through OpenGL 1.1 client vertex arrays instead
// of one glBegin/glEnd batch: the same triangles, in the same order, with the
// same normals and colours, several times faster on software renderers.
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
#pragma once

#include <cstddef>

#include "render/vertex_chunk.h"

namespace velorin {

// Draws a recorded chunk, one array draw per run, in order.
void DrawChunk(const VertexChunk& chunk);

// A stream sink that records into one chunk and draws it whenever it holds
// `chunkTriangles` (rounded up to whole cells) and at End; the chunk's
// buffers are reused, so memory stays at one chunk whatever the grid.
class VertexArraySink {
 public:
  explicit VertexArraySink(std::size_t chunkTriangles = 16384);

  void Begin();
  void Triangle(const Normal& n, const Corner& a, const Corner& b, const Corner& c);
  void End();

  // Whether a triangle may need clipping: any corner at or beyond a margin
  // just inside the view volume.
  static bool NeedsClipping(const Corner& a, const Corner& b, const Corner& c) {
    return OutsideInterior(a.pos) || OutsideInterior(b.pos) || OutsideInterior(c.pos);
  }

 private:
  VertexChunk chunk_;
  std::size_t capacity_;  // triangles
};

}  // namespace velorin
