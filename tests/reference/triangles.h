// The triangle stream as straightforward code gives it: cell by cell, each
// corner converted where it is used, handed to a sink one triangle at a
// time. The yardstick VertexChunk::RecordRows is checked against.
//
// A sink provides:
//   void Begin();
//   void Triangle(const Normal& n, const Corner& a, const Corner& b, const Corner& c);
//   void End();
#pragma once

#include <cstdint>

#include "render/triangles.h"
#include "surface/state.h"

namespace velorin {

inline Corner CornerAt(const SurfaceGrid& g, std::int32_t i, std::int32_t j) {
  return {{static_cast<float>(g.CellX[i][j]), static_cast<float>(g.CellY[i][j]),
           static_cast<float>(g.CellZ[i][j])},
          {static_cast<float>(g.CellRed[i][j]), static_cast<float>(g.CellGreen[i][j]),
           static_cast<float>(g.CellBlue[i][j])}};
}

// Emits every cell of rows 0..GridRows-1 and columns 0..GridCols-1, rows
// outer. Even rows split along p00-p11, odd rows along p01-p10; every
// triangle runs counter-clockwise seen from +Z. Begin and End are called
// once, also for a grid without cells.
template <class Sink>
void EmitTriangles(const SurfaceState& s, Sink& sink) {
  ExtendedPrecisionScope precision;
  const SurfaceGrid& g = s.Grid;
  const std::int32_t rows = s.LastRow();
  const std::int32_t cols = s.LastCol();
  sink.Begin();
  for (std::int32_t i = 0; i < rows; ++i) {
    const bool even = (i % 2 == 0);
    for (std::int32_t j = 0; j < cols; ++j) {
      const Corner p00 = CornerAt(g, i, j);
      const Corner p01 = CornerAt(g, i, j + 1);
      const Corner p10 = CornerAt(g, i + 1, j);
      const Corner p11 = CornerAt(g, i + 1, j + 1);
      if (even) {
        const Normal n1 = FaceNormal(p00.pos, p11.pos, p10.pos);
        const Normal n2 = FaceNormal(p00.pos, p01.pos, p11.pos);
        sink.Triangle(n1, p00, p11, p10);
        sink.Triangle(n2, p00, p01, p11);
      } else {
        const Normal n1 = FaceNormal(p01.pos, p11.pos, p10.pos);
        const Normal n2 = FaceNormal(p00.pos, p01.pos, p10.pos);
        sink.Triangle(n1, p01, p11, p10);
        sink.Triangle(n2, p00, p01, p10);
      }
    }
  }
  sink.End();
}

}  // namespace velorin
