/*
 * Turns rows of grid cells into a flat array of six vertices per cell and cuts that array into
 * runs by whether a cell comes near the edge of the view volume. RecordRows converts one row of
 * points at a time to single precision, flags each through OutsideInterior and joins neighbouring
 * rows into triangles. Clear keeps the storage, so a chunk can be refilled without new vertex
 * memory while the rows fit its capacity.
 */
#include "render/vertex_chunk.h"

#include <cmath>

namespace velorin {

namespace {

constexpr float kInsideXY = 0.494f;
constexpr float kInsideZ = 0.999f;

}  // namespace

// Written as a negated inside test so that a NaN coordinate, which fails every comparison, counts
// as outside.
bool OutsideInterior(const Vec3f& p) {
  return !(std::fabs(p.x) < kInsideXY && std::fabs(p.y) < kInsideXY && std::fabs(p.z) < kInsideZ);
}

void VertexChunk::Clear() {
  size_ = 0;
  runs_.clear();
}

// Call before a cell's vertices are added: the new run begins at the current size_, and the caller
// then raises the last run's count. Cells flagged 1, 0, 0, 1 give runs starting at 0, 6 and 18
// with counts 6, 12 and 6.
void VertexChunk::StartRun(bool clipped) {
  if (runs_.empty() || runs_.back().clipped != clipped) runs_.push_back({size_, 0, clipped});
}

void VertexChunk::Reserve(std::size_t vertices) {
  if (vertices <= capacity_) return;
  // With capacity 600, a request for 700 gives 1200 and one for 1500 gives 1500. From zero,
  // doubling yields nothing and the request decides.
  std::size_t grown = capacity_ * 2;
  if (grown < vertices) grown = vertices;
  std::unique_ptr<ArrayVertex[]> bigger(new ArrayVertex[grown]);
  for (std::size_t k = 0; k < size_; ++k) bigger[k] = data_[k];
  // Pointers taken earlier from Vertices() are dead after this.
  data_ = std::move(bigger);
  capacity_ = grown;
}

void VertexChunk::Prepare(std::int32_t rows, std::int32_t cols) {
  if (rows <= 0 || cols <= 0) return;
  Reserve(static_cast<std::size_t>(rows) * cols * 6);
  // A run per row for the interior and two for the border cells at its ends.
  runs_.reserve(static_cast<std::size_t>(rows) * 3 + 2);
  const std::size_t points = static_cast<std::size_t>(cols) + 1;
  upper_.reserve(points);
  lower_.reserve(points);
  upperOut_.reserve(points);
  lowerOut_.reserve(points);
}

void VertexChunk::RecordRows(const SurfaceState& s, std::int32_t rowBegin, std::int32_t rowEnd) {
  ExtendedPrecisionScope precision;
  const SurfaceGrid& g = s.Grid;
  const std::int32_t rows = s.LastRow();
  const std::int32_t cols = s.LastCol();
  // A range past the grid is cut or records nothing: with 10 rows, [8, 12) becomes [8, 10) and
  // [12, 16) returns early.
  if (rowEnd > rows) rowEnd = rows;
  if (rowBegin < 0) rowBegin = 0;
  if (rowBegin >= rowEnd || cols <= 0) return;
  const std::size_t points = static_cast<std::size_t>(cols) + 1;
  upper_.resize(points);
  lower_.resize(points);
  upperOut_.resize(points);
  lowerOut_.resize(points);
  Reserve(size_ + static_cast<std::size_t>(rowEnd - rowBegin) * cols * 6);
  // Row pointers taken once: the stores below could otherwise alias the
  // grid's views, and every corner would reload six strides.
  const auto convert = [&](std::int32_t i, std::vector<Corner>& corners,
                           std::vector<unsigned char>& out) {
    const ext* x = g.CellX[i];
    const ext* y = g.CellY[i];
    const ext* z = g.CellZ[i];
    const ext* red = g.CellRed[i];
    const ext* green = g.CellGreen[i];
    const ext* blue = g.CellBlue[i];
    Corner* c = corners.data();
    unsigned char* o = out.data();
    for (std::int32_t j = 0; j <= cols; ++j) {
      StoreFloat(&c[j].pos.x, x[j]);
      StoreFloat(&c[j].pos.y, y[j]);
      StoreFloat(&c[j].pos.z, z[j]);
      StoreFloat(&c[j].colour.x, red[j]);
      StoreFloat(&c[j].colour.y, green[j]);
      StoreFloat(&c[j].colour.z, blue[j]);
    }
    // Tests the rounded position, the same value the vertex carries.
    for (std::int32_t j = 0; j <= cols; ++j) o[j] = OutsideInterior(c[j].pos);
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
      // One outside corner is enough to flag the whole cell.
      StartRun(lowerOut_[j] | lowerOut_[j + 1] | upperOut_[j] | upperOut_[j + 1]);
      // Written in place: capacity for the rows was reserved above.
      ArrayVertex* out = data_.get() + size_;
      const Corner* t[6];
      Normal n1, n2;
      if (even) {
        n1 = FaceNormal(p00.pos, p11.pos, p10.pos);
        n2 = FaceNormal(p00.pos, p01.pos, p11.pos);
        t[0] = &p00, t[1] = &p11, t[2] = &p10, t[3] = &p00, t[4] = &p01, t[5] = &p11;
      } else {
        n1 = FaceNormal(p01.pos, p11.pos, p10.pos);
        n2 = FaceNormal(p00.pos, p01.pos, p10.pos);
        t[0] = &p01, t[1] = &p11, t[2] = &p10, t[3] = &p00, t[4] = &p01, t[5] = &p10;
      }
      for (int k = 0; k < 6; ++k) out[k] = {k < 3 ? n1 : n2, t[k]->colour, t[k]->pos};
      size_ += 6;
      runs_.back().count += 6;
    }
    // Row i + 1 becomes the lower row of the next pass, so n cell rows need n + 1 conversions. The
    // flags must swap along with their corners.
    lower_.swap(upper_);
    lowerOut_.swap(upperOut_);
  }
}

}  // namespace velorin
