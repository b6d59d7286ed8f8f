// The triangle stream drawn through OpenGL 1.1 client vertex arrays instead of
// one glBegin/glEnd batch: the same triangles, in the same order, with the
// same normals and colours, several times faster on software renderers.
//
// Triangles that reach outside the view volume (the outermost cells, and any
// corner lifted beyond the depth range) are drawn in draws of their own. A
// driver sends every draw that holds such a vertex through its clipping
// stage, whose cost grows with the size of the draw; keeping them apart lets
// the interior go the fast way. Draws follow the stream's order, so a later
// triangle still covers an earlier one exactly as in a single batch.
#pragma once

#include <cstddef>
#include <vector>

#include "render/triangles.h"

namespace velorin {

class VertexArraySink {
 public:
  // One draw holds at most `chunkTriangles` (rounded up to whole cells); the buffer is reused for every
  // draw, so memory stays at one chunk whatever the grid.
  explicit VertexArraySink(std::size_t chunkTriangles = 16384);

  void Begin();
  void Triangle(const Normal& n, const Corner& a, const Corner& b, const Corner& c);
  void End();

  // Whether a triangle may need clipping: any corner at or beyond a margin
  // just inside the view volume (x and y within +-0.495, z within +-1).
  static bool NeedsClipping(const Corner& a, const Corner& b, const Corner& c);

  // Draw calls made since Begin (for tests and benchmarks).
  std::size_t Draws() const { return draws_; }

 private:
  struct Vertex {
    Vec3f normal;
    Vec3f colour;
    Vec3f pos;
  };

  struct Held {
    Normal n;
    Corner a, b, c;
  };

  void Append(const Held& t);
  void Place(const Held* first, const Held& second, bool clipped);
  void Flush();

  std::vector<Vertex> vertices_;
  Held held_{};            // the first triangle of a cell, until its partner comes
  bool holding_ = false;
  std::size_t capacity_;  // in vertices
  bool runClipped_ = false;
  std::size_t draws_ = 0;
};

}  // namespace velorin
