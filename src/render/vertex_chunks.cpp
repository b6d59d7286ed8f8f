/*
 * Fills a chunk's vertex list either from triangles handed over one at a time or by walking grid
 * rows directly. Triangle holds back the first of each pair so that both land in one run, and End
 * flushes one left without a partner. RecordRows needs no holding, since it sees all four corners
 * of a cell at once. RecordBand spreads the row walk over the pool, one chunk per block.
 */
#include "render/vertex_chunks.h"

#include <cmath>

#include "surface/worker_pool.h"

namespace velorin {

namespace {

constexpr float kInsideXY = 0.494f;
constexpr float kInsideZ = 0.999f;

}  // namespace

bool OutsideInterior(const Vec3f& p) {
  return !(std::fabs(p.x) < kInsideXY && std::fabs(p.y) < kInsideXY && std::fabs(p.z) < kInsideZ);
}

void VertexChunk::Clear() {
  vertices_.clear();
  runs_.clear();
  // Drops a held triangle too, so it cannot pair with one from the next recording.
  holding_ = false;
}

void VertexChunk::StartRun(bool clipped) {
  if (runs_.empty() || runs_.back().clipped != clipped)
    runs_.push_back({vertices_.size(), 0, clipped});
}

// Needs an open run, because the count is added to runs_.back(); StartRun therefore comes first. A
// cell takes two calls and adds 6.
void VertexChunk::Append(const Normal& n, const Corner& a, const Corner& b, const Corner& c) {
  vertices_.push_back({n, a.colour, a.pos});
  vertices_.push_back({n, b.colour, b.pos});
  vertices_.push_back({n, c.colour, c.pos});
  runs_.back().count += 3;
}

// The first call only copies its triangle; the second decides the run from all six corners. If the
// first lies inside and the second has a corner at x = 0.6, both go into a clipped run.
void VertexChunk::Triangle(const Normal& n, const Corner& a, const Corner& b, const Corner& c) {
  if (!holding_) {
    heldNormal_ = n;
    held_[0] = a;
    held_[1] = b;
    held_[2] = c;
    holding_ = true;
    return;
  }
  holding_ = false;
  const bool clipped = OutsideInterior(held_[0].pos) || OutsideInterior(held_[1].pos) ||
                       OutsideInterior(held_[2].pos) || OutsideInterior(a.pos) ||
                       OutsideInterior(b.pos) || OutsideInterior(c.pos);
  StartRun(clipped);
  Append(heldNormal_, held_[0], held_[1], held_[2]);
  Append(n, a, b, c);
}

// A lone triangle is judged by its own three corners. With nothing held this does nothing, so a
// second call is harmless.
void VertexChunk::End() {
  if (!holding_) return;
  holding_ = false;
  StartRun(OutsideInterior(held_[0].pos) || OutsideInterior(held_[1].pos) ||
           OutsideInterior(held_[2].pos));
  Append(heldNormal_, held_[0], held_[1], held_[2]);
}

void VertexChunk::RecordRows(const SurfaceState& s, std::int32_t rowBegin, std::int32_t rowEnd) {
  ExtendedPrecisionScope precision;
  const SurfaceGrid& g = s.Grid;
  const std::int32_t rows = s.LastRow();
  const std::int32_t cols = s.LastCol();
  if (rowEnd > rows) rowEnd = rows;
  if (rowBegin < 0) rowBegin = 0;
  if (rowBegin >= rowEnd || cols <= 0) return;
  const std::size_t points = static_cast<std::size_t>(cols) + 1;
  upper_.resize(points);
  lower_.resize(points);
  upperOut_.resize(points);
  lowerOut_.resize(points);
  // Counts from the present size, as rows are appended to what the chunk already holds.
  vertices_.reserve(vertices_.size() + static_cast<std::size_t>(rowEnd - rowBegin) * cols * 6);
  const auto convert = [&](std::int32_t i, std::vector<Corner>& corners,
                           std::vector<unsigned char>& out) {
    for (std::int32_t j = 0; j <= cols; ++j) {
      corners[j] = CornerAt(g, i, j);
      // Flagged once per point here, then reused by up to four cells that share the point.
      out[j] = OutsideInterior(corners[j].pos);
    }
  };
  convert(rowBegin, lower_, lowerOut_);
  for (std::int32_t i = rowBegin; i < rowEnd; ++i) {
    // lower_ holds row i, upper_ gets row i + 1.
    convert(i + 1, upper_, upperOut_);
    const bool even = (i % 2 == 0);
    for (std::int32_t j = 0; j < cols; ++j) {
      const Corner& p00 = lower_[j];
      const Corner& p01 = lower_[j + 1];
      const Corner& p10 = upper_[j];
      const Corner& p11 = upper_[j + 1];
      StartRun(lowerOut_[j] | lowerOut_[j + 1] | upperOut_[j] | upperOut_[j + 1]);
      // The diagonal alternates with the absolute row number, not the offset in the chunk, so the
      // pattern does not depend on where chunks begin. FaceNormal takes the corners in the order
      // Append stores them, which keeps normal and winding in agreement.
      if (even) {
        Append(FaceNormal(p00.pos, p11.pos, p10.pos), p00, p11, p10);
        Append(FaceNormal(p00.pos, p01.pos, p11.pos), p00, p01, p11);
      } else {
        Append(FaceNormal(p01.pos, p11.pos, p10.pos), p01, p11, p10);
        Append(FaceNormal(p00.pos, p01.pos, p10.pos), p00, p01, p10);
      }
    }
    lower_.swap(upper_);
    lowerOut_.swap(upperOut_);
  }
}

int ChunkedStream::PoolThreads(const WorkerPool& pool) { return pool.Threads(); }

// Here band is the band's first cell row, not its index: with band 40 and perChunk 4, chunk 2
// records rows 48 to 51. Each chunk index is a separate block, so threads write to different
// chunks, while chunk order keeps the stream order.
void ChunkedStream::RecordBand(const SurfaceState& s, WorkerPool& pool, std::int32_t band,
                               std::int32_t perChunk, int chunks) {
  pool.ParallelFor(chunks, 1, [&](std::int32_t begin, std::int32_t end, int) {
    for (std::int32_t k = begin; k < end; ++k) {
      VertexChunk& chunk = chunks_[k];
      chunk.Clear();
      const std::int32_t first = band + k * perChunk;
      chunk.RecordRows(s, first, first + perChunk);
    }
  });
}

}  // namespace velorin
