#include "render/frame_pipeline.h"

namespace velorin {

void FramePipeline::Begin(SaverState& s, WorkerPool& pool) {
  AdvancePhases(s);
  BuildRotationMatrix(s);
  const std::int32_t rows = s.LastRow();  // cell rows; points are rows 0..rows
  const std::int32_t cols = s.LastCol();
  bands_ = 0;
  // One memo per thread, made room for here rather than on the workers.
  memos_.resize(static_cast<std::size_t>(pool.Threads()));
  for (ColumnTerms& memo : memos_) memo.Fit(cols + 1);
  if (rows <= 0 || cols <= 0) {
    pool.ParallelFor(rows + 1, kPointRowBlock, [&](std::int32_t b, std::int32_t e, int w) {
      ComputePointsFast(s, b, e, memos_[static_cast<std::size_t>(w)]);
    });
    return;
  }
  perChunk_ = cols >= kCellsPerChunk ? 1 : kCellsPerChunk / cols;
  // Two chunks per worker and band: one half is drawn while the workers do
  // the next band's points, the other while they record its cells.
  const int workers = pool.Threads() - 1;
  const std::size_t chunks = static_cast<std::size_t>(workers < 1 ? 2 : 2 * workers);
  bandRows_ = perChunk_ * static_cast<std::int32_t>(chunks);
  bands_ = (rows + bandRows_ - 1) / bandRows_;
  for (std::vector<VertexChunk>& set : sets_) {
    if (set.size() != chunks) set.resize(chunks);
    for (VertexChunk& c : set) c.Prepare(perChunk_, cols);  // on this thread
  }
  // The first band with every thread.
  const std::int32_t firstPoints = bandRows_ < rows ? bandRows_ + 1 : rows + 1;
  pool.ParallelFor(firstPoints, kPointRowBlock, [&](std::int32_t b, std::int32_t e, int w) {
    ComputePointsFast(s, b, e, memos_[static_cast<std::size_t>(w)]);
  });
  pool.ParallelFor(static_cast<std::int32_t>(chunks), 1, [&](std::int32_t b, std::int32_t e, int) {
    for (std::int32_t k = b; k < e; ++k) {
      VertexChunk& c = sets_[0][k];
      c.Clear();
      c.RecordRows(s, k * perChunk_, (k + 1) * perChunk_);
    }
  });
}

// Band b records cell rows [b*bandRows, (b+1)*bandRows) and so needs point
// rows up to (b+1)*bandRows; the rows up to b*bandRows came with band b-1.
void FramePipeline::StartPoints(SaverState& s, WorkerPool& pool, std::int32_t band) {
  const std::int32_t rows = s.LastRow();
  const std::int32_t first = band * bandRows_ + 1;
  const std::int32_t end = (band + 1) * bandRows_ < rows ? (band + 1) * bandRows_ + 1 : rows + 1;
  SaverState* state = &s;
  std::vector<ColumnTerms>* memos = &memos_;
  // A band has only a few rows: one row per block keeps the threads even.
  pool.Start(end - first, 1, [state, memos, first](std::int32_t b, std::int32_t e, int w) {
    ComputePointsFast(*state, first + b, first + e, (*memos)[static_cast<std::size_t>(w)]);
  });
}

void FramePipeline::StartRecording(const SaverState& s, WorkerPool& pool, std::int32_t band) {
  std::vector<VertexChunk>* set = &sets_[band % 2];
  const SaverState* state = &s;
  const std::int32_t start = band * bandRows_;
  const std::int32_t perChunk = perChunk_;
  pool.Start(static_cast<std::int32_t>(set->size()), 1,
             [set, state, start, perChunk](std::int32_t b, std::int32_t e, int) {
               for (std::int32_t k = b; k < e; ++k) {
                 VertexChunk& c = (*set)[k];
                 c.Clear();
                 c.RecordRows(*state, start + k * perChunk, start + (k + 1) * perChunk);
               }
             });
}

}  // namespace velorin
