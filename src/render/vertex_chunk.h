// The triangle stream recorded as vertex arrays, for drawing with a few
// array draws. A chunk holds a stretch of the stream in order (normal,
// colour and position per vertex, the normal repeated for a triangle's three
// vertices), cut into runs of cells that may need clipping and cells that
// cannot (see OutsideInterior). The two triangles of a cell always share a
// run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/triangles.h"
#include "surface/state.h"

namespace velorin {

struct ArrayVertex {
  Vec3f normal;
  Vec3f colour;
  Vec3f pos;
};

struct VertexRun {
  std::size_t first;  // index of the first vertex
  std::size_t count;  // vertices
  bool clipped;       // may reach outside the view volume
};

// Whether a corner lies at or beyond a margin just inside the view volume of
// the scene's projection (x and y within +-0.495, z within +-1). The margin
// keeps rounding in a driver's clip test from clipping a corner called
// inside here.
bool OutsideInterior(const Vec3f& p);

class VertexChunk {
 public:
  void Clear();

  const ArrayVertex* Vertices() const { return data_.get(); }
  std::size_t VertexCount() const { return size_; }
  const std::vector<VertexRun>& Runs() const { return runs_; }

  // Makes room for `rows` rows of `cols` cells, so that recording them
  // allocates nothing. Called on the drawing thread: memory that worker
  // threads allocate lands in arenas of their own and stays resident.
  void Prepare(std::int32_t rows, std::int32_t cols);

  // Appends the cells of rows [rowBegin, rowEnd), cut to the grid's cell
  // rows, rows outer. Even rows split along p00-p11, odd rows along
  // p01-p10; every triangle runs counter-clockwise seen from +Z and carries
  // FaceNormal of its corners. Each grid point is converted to single
  // precision once per row rather than once per cell corner.
  void RecordRows(const SurfaceState& s, std::int32_t rowBegin, std::int32_t rowEnd);

 private:
  void StartRun(bool clipped);
  void Reserve(std::size_t vertices);

  // Vertices, written in place; grown, never shrunk.
  std::unique_ptr<ArrayVertex[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::vector<VertexRun> runs_;
  // Two rows of corners (RecordRows).
  std::vector<Corner> upper_, lower_;
  std::vector<unsigned char> upperOut_, lowerOut_;
};

}  // namespace velorin
