#pragma once

#include <cstdint>
#include <vector>

#include "render/frame.h"
#include "render/saver_state.h"
#include "render/vertex_chunk.h"
#include "surface/column_terms.h"
#include "surface/worker_pool.h"

namespace velorin {

// One frame's CPU side and stream, overlapped with its drawing: the phases
// and the rotation, then band by band the per-point pass over the band's
// rows and the recording of its cells into vertex chunks, done by the
// pool's workers while the caller draws the band before (draw(chunk), in
// stream order). The values are those of PrepareFrameFast and the stream
// that of RecordRows over every row, for any number of threads; memory
// stays at two bands of chunks whatever the grid.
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
