// The triangle stream recorded as vertex arrays, for drawing with a few
// array draws instead of millions of immediate-mode calls. A chunk holds a
// stretch of the stream in order (normal, colour and position per vertex,
// the normal repeated for a triangle's three vertices), cut into runs of
// cells that may need clipping and cells that cannot (see NeedsClipping).
// The two triangles of a cell always share a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/frame.h"
#include "render/triangles.h"
#include "surface/column_terms.h"
#include "surface/state.h"
#include "surface/worker_pool.h"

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

  // As a stream sink: triangles come in cells of two.
  void Begin() { holding_ = false; }
  void Triangle(const Normal& n, const Corner& a, const Corner& b, const Corner& c);
  void End();

  std::size_t Triangles() const { return size_ / 3; }
  // Whether the first triangle of a cell waits for its partner.
  bool Holding() const { return holding_; }
  const ArrayVertex* Vertices() const { return data_.get(); }
  std::size_t VertexCount() const { return size_; }
  const std::vector<VertexRun>& Runs() const { return runs_; }

  // Makes room for `rows` rows of `cols` cells, so that recording them
  // allocates nothing. Called on the drawing thread: memory that worker
  // threads allocate lands in arenas of their own and stays resident.
  void Prepare(std::int32_t rows, std::int32_t cols);

  // Appends the cells of rows [rowBegin, rowEnd) exactly as EmitTriangles
  // streams them, converting each grid point to single precision once per
  // row rather than once per cell corner.
  void RecordRows(const SurfaceState& s, std::int32_t rowBegin, std::int32_t rowEnd);

 private:
  void StartRun(bool clipped);
  void Reserve(std::size_t vertices);
  void Append(const Normal& n, const Corner& a, const Corner& b, const Corner& c);

  // Vertices, written in place; grown, never shrunk.
  std::unique_ptr<ArrayVertex[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::vector<VertexRun> runs_;
  // The first triangle of a cell until its partner comes (sink use).
  Normal heldNormal_{};
  Corner held_[3]{};
  bool holding_ = false;
  // Two rows of corners (RecordRows).
  std::vector<Corner> upper_, lower_;
  std::vector<unsigned char> upperOut_, lowerOut_;
};

// One frame's CPU side and stream, overlapped with its drawing: the phases
// and the rotation, then band by band the per-point pass over the band's
// rows and the recording of its cells into vertex chunks, done by the
// pool's workers while the caller draws the band before (draw(chunk), in
// stream order). Every value and the stream are those of PrepareFrame and
// EmitTriangles; memory stays at two bands of chunks whatever the grid.
class FramePipeline {
 public:
  // About this many cells go into one chunk.
  static constexpr std::int32_t kCellsPerChunk = 2048;

  template <class Draw>
  void Run(SaverState& s, WorkerPool& pool, Draw&& draw) {
    Begin(s, pool);
    for (std::int32_t b = 0; b < bands_; ++b) {
      std::vector<VertexChunk>& set = sets_[b % 2];
      const std::size_t half = set.size() / 2;
      const bool next = b + 1 < bands_;
      if (next) StartPoints(s, pool, b + 1);
      for (std::size_t k = 0; k < half; ++k) DrawIfAny(set[k], draw);
      pool.Help();  // drawn: share what is left of the band's points
      pool.Wait();
      if (next) StartRecording(s, pool, b + 1);
      for (std::size_t k = half; k < set.size(); ++k) DrawIfAny(set[k], draw);
      pool.Help();
      pool.Wait();
    }
  }

 private:
  template <class Draw>
  static void DrawIfAny(const VertexChunk& chunk, Draw& draw) {
    if (chunk.VertexCount() != 0) draw(chunk);
  }

  // Phases, rotation, and the first band computed and recorded; leaves
  // bands_ at 0 for a grid without cells (whose points are still done).
  void Begin(SaverState& s, WorkerPool& pool);
  void StartPoints(SaverState& s, WorkerPool& pool, std::int32_t band);
  void StartRecording(const SaverState& s, WorkerPool& pool, std::int32_t band);

  std::vector<VertexChunk> sets_[2];
  std::vector<ColumnTerms> memos_;  // one per thread of the pool
  std::int32_t perChunk_ = 1;   // cell rows per chunk
  std::int32_t bandRows_ = 1;   // cell rows per band
  std::int32_t bands_ = 0;
};

}  // namespace velorin
