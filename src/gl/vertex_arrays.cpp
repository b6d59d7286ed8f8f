#include "gl/vertex_arrays.h"

// The Windows GL header wants these two from <windows.h>.
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#endif
#include <GL/gl.h>

#include <cmath>

namespace velorin {

namespace {

// Just inside the view volume of the scene's projection (+-0.495 in x and y,
// -1..1 in z), so that rounding in the driver's clip test never lets a
// vertex that this test calls inside be clipped.
constexpr float kInsideXY = 0.494f;
constexpr float kInsideZ = 0.999f;

bool Inside(const Vec3f& p) {
  return std::fabs(p.x) < kInsideXY && std::fabs(p.y) < kInsideXY && std::fabs(p.z) < kInsideZ;
}

}  // namespace

VertexArraySink::VertexArraySink(std::size_t chunkTriangles)
    : capacity_(((chunkTriangles + 1) / 2 * 2 < 2 ? 2 : (chunkTriangles + 1) / 2 * 2) * 3) {
  vertices_.reserve(capacity_);
}

bool VertexArraySink::NeedsClipping(const Corner& a, const Corner& b, const Corner& c) {
  return !(Inside(a.pos) && Inside(b.pos) && Inside(c.pos));
}

void VertexArraySink::Begin() {
  vertices_.clear();
  draws_ = 0;
  runClipped_ = false;
  holding_ = false;
}

void VertexArraySink::Triangle(const Normal& n, const Corner& a, const Corner& b,
                               const Corner& c) {
  const Held t{n, a, b, c};
  if (!holding_) {
    held_ = t;
    holding_ = true;
    return;
  }
  holding_ = false;
  Place(&held_, t,
        NeedsClipping(held_.a, held_.b, held_.c) || NeedsClipping(t.a, t.b, t.c));
}

void VertexArraySink::End() {
  if (holding_) {
    holding_ = false;
    Place(nullptr, held_, NeedsClipping(held_.a, held_.b, held_.c));
  }
  Flush();
}

// Starts a new draw when the cell's kind differs from the run's or the chunk
// is full, so both triangles of a cell land in the same draw.
void VertexArraySink::Place(const Held* first, const Held& second, bool clipped) {
  const std::size_t needed = first ? 6 : 3;
  if (clipped != runClipped_ || vertices_.size() + needed > capacity_) {
    Flush();
    runClipped_ = clipped;
  }
  if (first) Append(*first);
  Append(second);
}

void VertexArraySink::Append(const Held& t) {
  vertices_.push_back({t.n, t.a.colour, t.a.pos});
  vertices_.push_back({t.n, t.b.colour, t.b.pos});
  vertices_.push_back({t.n, t.c.colour, t.c.pos});
}

void VertexArraySink::Flush() {
  if (vertices_.empty()) return;
  const GLsizei stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, stride, &vertices_[0].normal.x);
  glColorPointer(3, GL_FLOAT, stride, &vertices_[0].colour.x);
  glVertexPointer(3, GL_FLOAT, stride, &vertices_[0].pos.x);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  ++draws_;
  vertices_.clear();
}

}  // namespace velorin
