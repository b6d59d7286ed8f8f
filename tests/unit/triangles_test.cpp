// The triangle stream: FaceNormal's single-precision rules, the emission
// order and diagonals, and what each vertex carries, both as the
// straightforward EmitTriangles gives it and as the saver records it into
// vertex chunks. No GL context needed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "reference/triangles.h"
#include "render/triangles.h"
#include "render/vertex_chunk.h"
#include "surface/generator.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::FreshState;
using velorin_test::RecordingSink;
using velorin_test::Tri;

bool Same(const Vec3f& a, const Vec3f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FaceNormal, IsTheUnnormalisedCrossProductOfTheEdgesFromTheFirstVertex) {
  const Vec3f o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
  const Normal up = FaceNormal(o, x, y);
  EXPECT_EQ(up.x, 0.0f);
  EXPECT_EQ(up.y, 0.0f);
  EXPECT_EQ(up.z, 1.0f);
  EXPECT_EQ(FaceNormal(o, y, x).z, -1.0f);  // clockwise: pointing away
  const Normal big = FaceNormal({1, 1, 1}, {3, 1, 1}, {1, 3, 1});
  EXPECT_EQ(big.z, 4.0f);  // twice the area, not unit length
  const Normal tilted = FaceNormal({0, 0, 0}, {1, 0, 2}, {0, 1, 3});
  EXPECT_EQ(tilted.x, -2.0f);  // 0*3 - 2*1
  EXPECT_EQ(tilted.y, -3.0f);  // 2*0 - 1*3
  EXPECT_EQ(tilted.z, 1.0f);   // 1*1 - 0*0
}

// Moves every point's coordinates one axis on: (x, y, z) -> (z, x, y). The
// cross product moves with them, so a case built for one component checks the
// other two after one and two turns.
Vec3f Turn(const Vec3f& v) { return {v.z, v.x, v.y}; }

// Each edge is rounded to single precision before the products: here
// b.y - a.y = 1 - 2^-30, which rounds to 1, and the x component cancels to
// exactly 0. Without that rounding it would be -2^-30. Swapping b and c puts
// the rounded difference in the second edge; the turns move it to the other
// axes, so all six differences are covered.
TEST(FaceNormal, EdgesAreRoundedToSinglePrecision) {
  const float tiny = std::ldexp(1.0f, -30);
  Vec3f a{0, tiny, 0};
  Vec3f b{0, 1, std::ldexp(1.0f, 30)};
  Vec3f c{0, 2 * tiny, 1};
  for (int turn = 0; turn < 3; ++turn) {
    const Normal n1 = FaceNormal(a, b, c), n2 = FaceNormal(a, c, b);
    const float got1[3] = {n1.x, n1.y, n1.z}, got2[3] = {n2.x, n2.y, n2.z};
    // The component that cancels is x, then y, then z as the points turn.
    EXPECT_EQ(got1[turn], 0.0f) << "turn " << turn;
    EXPECT_EQ(got2[turn], 0.0f) << "turn " << turn << ", edges swapped";
    a = Turn(a);
    b = Turn(b);
    c = Turn(c);
  }
}

// The two products and their difference are formed in extended precision and
// rounded once: (1+2^-23)^2 - (1+2^-22) = 2^-46, which products rounded to
// single precision would lose entirely.
TEST(FaceNormal, ProductsAreExtendedAndRoundedOnce) {
  const float e23 = std::ldexp(1.0f, -23), e22 = std::ldexp(1.0f, -22);
  Vec3f a{0, 0, 0};
  Vec3f b{0, 1 + e23, 1 + e22};
  Vec3f c{0, 1, 1 + e23};
  for (int turn = 0; turn < 3; ++turn) {
    const Normal n = FaceNormal(a, b, c);
    const float got[3] = {n.x, n.y, n.z};
    EXPECT_EQ(got[turn], std::ldexp(1.0f, -46)) << "turn " << turn;
    a = Turn(a);
    b = Turn(b);
    c = Turn(c);
  }
}

// A grid whose colours name their grid point: red = row, green = column.
SaverState& LabelledGrid(int rows, int cols) {
  SaverState& s = FreshState();
  s.GridRows = rows;
  s.GridCols = cols;
  BaseFill(s);
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= cols; ++j) {
      s.Grid.CellRed[i][j] = i;
      s.Grid.CellGreen[i][j] = j;
      s.Grid.CellBlue[i][j] = 0.5L;
      s.Grid.CellZ[i][j] = 0.01L * ((i * 7 + j * 3) % 5);  // not flat
    }
  return s;
}

// How a stream is made: by EmitTriangles, or by RecordRows into one chunk
// for every row or into two chunks split at a middle row.
enum class Maker { Emit, RecordWhole, RecordSplit };
constexpr Maker kMakers[] = {Maker::Emit, Maker::RecordWhole, Maker::RecordSplit};

const char* Name(Maker m) {
  switch (m) {
    case Maker::Emit: return "EmitTriangles";
    case Maker::RecordWhole: return "RecordRows, one chunk";
    case Maker::RecordSplit: return "RecordRows, two chunks";
  }
  return "?";
}

// Every third vertex of a chunk starts a triangle; all three carry its normal.
void AddTriangles(const VertexChunk& chunk, std::vector<Tri>& tris) {
  const ArrayVertex* v = chunk.Vertices();
  ASSERT_EQ(chunk.VertexCount() % 3, 0u);
  for (std::size_t k = 0; k < chunk.VertexCount(); k += 3) {
    ASSERT_TRUE(Same(v[k].normal, v[k + 1].normal) && Same(v[k].normal, v[k + 2].normal)) << k;
    tris.push_back({v[k].normal, {{v[k].pos, v[k].colour}, {v[k + 1].pos, v[k + 1].colour},
                                  {v[k + 2].pos, v[k + 2].colour}}});
  }
}

std::vector<Tri> StreamOf(const SurfaceState& s, Maker m) {
  if (m == Maker::Emit) {
    RecordingSink sink;
    EmitTriangles(s, sink);
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_FALSE(sink.triangleOutsideBatch);
    return sink.tris;
  }
  std::vector<Tri> tris;
  const std::int32_t middle = m == Maker::RecordSplit ? s.GridRows / 2 : s.GridRows;
  for (const auto& [begin, end] : {std::pair{0, middle}, std::pair{middle, s.GridRows + 1}}) {
    VertexChunk chunk;
    chunk.RecordRows(s, begin, end);
    AddTriangles(chunk, tris);
  }
  return tris;
}

using Point = std::pair<int, int>;
Point Id(const Corner& c) {
  return {static_cast<int>(c.colour.x), static_cast<int>(c.colour.y)};
}

TEST(Stream, OneCellIsTwoTrianglesAlongTheMainDiagonal) {
  SaverState& s = LabelledGrid(1, 1);
  for (Maker m : kMakers) {
    SCOPED_TRACE(Name(m));
    const std::vector<Tri> tris = StreamOf(s, m);
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(Id(tris[0].v[0]), Point(0, 0));
    EXPECT_EQ(Id(tris[0].v[1]), Point(1, 1));
    EXPECT_EQ(Id(tris[0].v[2]), Point(1, 0));
    EXPECT_EQ(Id(tris[1].v[0]), Point(0, 0));
    EXPECT_EQ(Id(tris[1].v[1]), Point(0, 1));
    EXPECT_EQ(Id(tris[1].v[2]), Point(1, 1));
  }
}

// Rows outer, columns inner; even rows split along p00-p11, odd rows along
// p01-p10, with the vertex order of the table.
TEST(Stream, OrderAndDiagonalsOverAGrid) {
  const int rows = 5, cols = 4;
  SaverState& s = LabelledGrid(rows, cols);
  for (Maker m : kMakers) {
    SCOPED_TRACE(Name(m));
    const std::vector<Tri> tris = StreamOf(s, m);
    ASSERT_EQ(tris.size(), static_cast<std::size_t>(2 * rows * cols));
    std::size_t t = 0;
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const Point p00{i, j}, p01{i, j + 1}, p10{i + 1, j}, p11{i + 1, j + 1};
        const Point first[3] = {i % 2 == 0 ? p00 : p01, p11, p10};
        const Point second[3] = {p00, p01, i % 2 == 0 ? p11 : p10};
        for (const Point* want : {first, second}) {
          const Tri& tri = tris[t++];
          for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(Id(tri.v[k]), want[k]) << "cell " << i << "," << j << " triangle "
                                             << (want == first ? 1 : 2) << " vertex " << k;
          }
        }
      }
    }
  }
}

// Every vertex is its own grid point rounded to float; every triangle carries
// FaceNormal of its own vertices in emission order.
TEST(Stream, VerticesAndNormals) {
  const int rows = 4, cols = 6;
  SaverState& s = LabelledGrid(rows, cols);
  for (Maker m : kMakers) {
    SCOPED_TRACE(Name(m));
    const std::vector<Tri> tris = StreamOf(s, m);
    ASSERT_EQ(tris.size(), static_cast<std::size_t>(2 * rows * cols));
    for (const Tri& tri : tris) {
      for (const Corner& c : tri.v) {
        const auto [i, j] = Id(c);
        ASSERT_EQ(c.pos.x, static_cast<float>(s.Grid.CellX[i][j]));
        ASSERT_EQ(c.pos.y, static_cast<float>(s.Grid.CellY[i][j]));
        ASSERT_EQ(c.pos.z, static_cast<float>(s.Grid.CellZ[i][j]));
        ASSERT_EQ(c.colour.z, 0.5f);
      }
      ASSERT_TRUE(Same(tri.n, FaceNormal(tri.v[0].pos, tri.v[1].pos, tri.v[2].pos)));
    }
  }
}

// On a flat surface every triangle faces the viewer with x = y = 0 and
// z = 1/(GridCols * GridRows): twice the area of half a cell.
TEST(Stream, FlatSurfaceNormals) {
  const int grids[][2] = {{1, 1}, {8, 12}, {216, 384}};
  for (const auto& gr : grids) {
    const int rows = gr[0], cols = gr[1];
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    SaverState& s = FreshState();
    s.GridRows = rows;
    s.GridCols = cols;
    BaseFill(s);
    for (int i = 0; i <= rows; ++i)
      for (int j = 0; j <= cols; ++j) s.Grid.CellZ[i][j] = 0.3L;
    const double want = 1.0 / (static_cast<double>(cols) * rows);
    for (Maker m : kMakers) {
      SCOPED_TRACE(Name(m));
      const std::vector<Tri> tris = StreamOf(s, m);
      ASSERT_EQ(tris.size(), static_cast<std::size_t>(2 * rows * cols));
      for (const Tri& tri : tris) {
        ASSERT_EQ(tri.n.x, 0.0f);
        ASSERT_EQ(tri.n.y, 0.0f);
        ASSERT_NEAR(tri.n.z, want, want * 2e-4);
      }
    }
  }
}

TEST(Stream, ColoursPassUnclamped) {
  SaverState& s = LabelledGrid(1, 1);
  s.Grid.CellBlue[0][0] = -2;
  s.Grid.CellBlue[1][1] = 1.5L;
  s.Grid.CellBlue[1][0] = 0.1L;
  for (Maker m : kMakers) {
    SCOPED_TRACE(Name(m));
    const std::vector<Tri> tris = StreamOf(s, m);
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(tris[0].v[0].colour.z, -2.0f);
    EXPECT_EQ(tris[0].v[1].colour.z, 1.5f);
    EXPECT_EQ(tris[0].v[2].colour.z, 0.1f);  // the float nearest 0.1
  }
}

// Without cells there is nothing to draw; EmitTriangles still opens and
// closes its batch.
TEST(Stream, EmptyGridGivesNoTriangles) {
  const int requests[][2] = {{0, 0}, {0, 5}, {5, 0}, {-1, 4}, {4, -3}};
  for (const auto& rq : requests) {
    SaverState& s = FreshState();
    s.GridRows = rq[0];
    s.GridCols = rq[1];
    for (Maker m : kMakers) {
      SCOPED_TRACE(std::to_string(rq[0]) + "x" + std::to_string(rq[1]) + ", " + Name(m));
      EXPECT_TRUE(StreamOf(s, m).empty());
    }
  }
}

// A request beyond the capacity gives the cells the grid holds, no more.
TEST(Stream, RequestBeyondCapacityIsBounded) {
  SaverState& s = FreshState();
  s.SizeGrid(1, 5000);
  for (Maker m : kMakers) {
    SCOPED_TRACE(Name(m));
    EXPECT_EQ(StreamOf(s, m).size(), static_cast<std::size_t>(2 * kMaxGridCols));
  }
}

}  // namespace
}  // namespace velorin
