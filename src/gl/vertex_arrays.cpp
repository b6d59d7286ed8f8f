/*
 * Feeds recorded triangles to OpenGL 1.1 from client memory. VertexArraySink fills one chunk
 * between Begin and End, passes it to DrawChunk when full and once more at End, then clears it for
 * reuse. A context must be current during Triangle and End, since either may draw.
 */
#include "gl/vertex_arrays.h"

#include "gl/gl_api.h"

namespace velorin {

void DrawChunk(const VertexChunk& chunk) {
  const ArrayVertex* v = chunk.Vertices();
  if (chunk.VertexCount() == 0) return;
  const GLsizei stride = static_cast<GLsizei>(sizeof(ArrayVertex));
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, stride, &v[0].normal.x);
  glColorPointer(3, GL_FLOAT, stride, &v[0].colour.x);
  glVertexPointer(3, GL_FLOAT, stride, &v[0].pos.x);
  for (const VertexRun& run : chunk.Runs())
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

// At least two triangles, one whole cell: 0 or 1 becomes 2.
VertexArraySink::VertexArraySink(std::size_t chunkTriangles)
    : capacity_(chunkTriangles < 2 ? 2 : chunkTriangles) {}

void VertexArraySink::Begin() {
  chunk_.Clear();
  chunk_.Begin();
}

void VertexArraySink::Triangle(const Normal& n, const Corner& a, const Corner& b,
                               const Corner& c) {
  chunk_.Triangle(n, a, b, c);
  // While the chunk reports Holding, the draw waits, even with capacity_ reached.
  if (!chunk_.Holding() && chunk_.Triangles() >= capacity_) {
    DrawChunk(chunk_);
    chunk_.Clear();
  }
}

void VertexArraySink::End() {
  chunk_.End();
  DrawChunk(chunk_);
  chunk_.Clear();
}

}  // namespace velorin
