// The saver's vertex chunks give exactly the pixels of the straightforward
// immediate-mode batch: real frames of several patterns and modes, corners
// beyond the depth range, overlapping triangles whose order decides what is
// seen, and the stream cut into chunks at different rows.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "platform/headless/offscreen_gl.h"
#include "reference/frame.h"
#include "reference/gl_frame.h"
#include "render/vertex_chunk.h"
#include "gl/gl_scene.h"
#include "settings/grid_sizing.h"
#include "surface/generator.h"

namespace velorin {
namespace {

class VertexArraysTest : public ::testing::Test {
 protected:
  void MakeScene(int width, int height) {
    std::string error;
    ASSERT_TRUE(context_.Create(width, height, error)) << error;
    s_->ViewWidth = width;
    s_->ViewHeight = height;
    InitGL(width, height, 0);
    // llvmpipe rasterises the first draw of a context on another path
    // (1-level differences on flat-shaded rectangles); warm it up so that
    // both paths are compared in the steady state the saver runs in.
    s_->SizeGrid(1, 1);
    DrawTriangles(*s_);
  }

  template <class Draw>
  std::vector<unsigned char> Pixels(Draw draw) {
    glClearColor(1.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<unsigned char> px;
    context_.ReadRgb(px);
    return px;
  }

  // The number of pixels that differ between the immediate-mode batch and
  // the stream recorded into chunks of `rowsPerChunk` cell rows (0: one
  // chunk for the whole grid) and drawn as the saver draws them, for the
  // state as it stands (no frame is prepared in between).
  int DifferingPixels(std::int32_t rowsPerChunk = 0) {
    const std::vector<unsigned char> immediate = Pixels([&] { DrawTriangles(*s_); });
    const std::vector<unsigned char> arrays = Pixels([&] {
      const std::int32_t rows = s_->LastRow();
      const std::int32_t step = rowsPerChunk > 0 ? rowsPerChunk : (rows > 0 ? rows : 1);
      VertexChunk chunk;
      for (std::int32_t r = 0; r < rows; r += step) {
        chunk.Clear();
        chunk.RecordRows(*s_, r, r + step);
        DrawChunk(chunk);
      }
    });
    EXPECT_EQ(immediate.size(), arrays.size());
    int differ = 0;
    for (std::size_t k = 0; k + 2 < immediate.size() && k + 2 < arrays.size(); k += 3)
      differ += immediate[k] != arrays[k] || immediate[k + 1] != arrays[k + 1] ||
                immediate[k + 2] != arrays[k + 2];
    return differ;
  }

  void SetPoint(int i, int j, float x, float y, float z, std::array<float, 3> colour) {
    SurfaceGrid& g = s_->Grid;
    g.CellX[i][j] = x;
    g.CellY[i][j] = y;
    g.CellZ[i][j] = z;
    g.CellRed[i][j] = colour[0];
    g.CellGreen[i][j] = colour[1];
    g.CellBlue[i][j] = colour[2];
  }

  OffscreenContext context_;
  std::unique_ptr<SaverState> s_ = SaverState::Create();
};

TEST_F(VertexArraysTest, RealFramesGiveTheSamePixelsAsImmediateMode) {
  constexpr int kWidth = 320, kHeight = 240;
  MakeScene(kWidth, kHeight);
  struct Case {
    int pattern, color, effects, detail;
  };
  // Defaults; the live patterns; relief 8, whose heights reach the depth
  // limit; negative colours from the fold (colour 8); the finest detail;
  // colour and relief out of range in a fresh state: a flat black sheet of
  // flat-shaded rectangles.
  const Case cases[] = {{1, 3, 4, 10}, {4, 3, 1, 10}, {2, 10, 8, 12}, {17, 8, 9, 16},
                        {29, 5, 8, 20}, {12, 7, 10, 6}, {7, 0, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.pattern) + " colour " + std::to_string(c.color) +
                 " effects " + std::to_string(c.effects));
    s_->Settings = DefaultSettings();
    s_->Settings.Algoritm = c.pattern;
    s_->Settings.Color = c.color;
    s_->Settings.Bright = c.effects;
    s_->Settings.Detail = c.detail;
    const GridSize g = SaverGridSize(kWidth, kHeight, c.detail);
    s_->SizeGrid(g.rows, g.cols);
    s_->Rng->Seed(77 + c.pattern);
    GenerateSurface(*s_);
    for (int f = 0; f < 3; ++f) PrepareFrame(*s_);
    EXPECT_EQ(DifferingPixels(), 0);
    EXPECT_EQ(DifferingPixels(3), 0) << "with three rows per chunk";
    EXPECT_EQ(DifferingPixels(1), 0) << "with one row per chunk";
  }
}

// Corners lifted beyond the depth range inside the picture are clipped
// there; the arrays must route those triangles like the border ones.
TEST_F(VertexArraysTest, CornersBeyondTheDepthRangeAreClippedTheSame) {
  MakeScene(160, 160);
  s_->Settings = DefaultSettings();
  s_->SizeGrid(24, 24);
  s_->Rng->Seed(5);
  GenerateSurface(*s_);
  PrepareFrame(*s_);
  SurfaceGrid& g = s_->Grid;
  for (int i = 3; i < 22; i += 4)
    for (int j = 2; j < 23; j += 5) g.CellZ[i][j] = ((i + j) % 2 ? 1.6L : -2.5L);
  EXPECT_EQ(DifferingPixels(), 0);
  EXPECT_EQ(DifferingPixels(1), 0);
}

// Cells 0 and 2 of a three-cell column are the same square, half of it
// outside the view; without a depth test the later one must be seen, so
// border and interior draws must keep the stream's order.
TEST_F(VertexArraysTest, ALaterTriangleStillCoversAnEarlierOne) {
  MakeScene(80, 80);
  const std::array<float, 3> red{1, 0, 0}, blue{0, 0, 1};
  s_->SizeGrid(3, 2);
  for (int j = 0; j < 3; ++j) {
    const float x = j == 0 ? -0.4f : (j == 1 ? 0.3f : 0.7f);  // column 2 beyond the view
    SetPoint(0, j, x, -0.4f, 0.5f, red);
    SetPoint(1, j, x, 0.4f, 0.5f, red);
    SetPoint(2, j, x, -0.4f, -0.5f, blue);
    SetPoint(3, j, x, 0.4f, -0.5f, blue);
  }
  EXPECT_EQ(DifferingPixels(), 0);
  EXPECT_EQ(DifferingPixels(1), 0);
}

// A flat, evenly coloured sheet: every cell a flat-shaded rectangle, the
// case where splitting a cell's two triangles across draws shows.
TEST_F(VertexArraysTest, FlatEvenSheetGivesTheSamePixels) {
  MakeScene(120, 90);
  s_->SizeGrid(9, 12);
  for (int i = 0; i <= 9; ++i)
    for (int j = 0; j <= 12; ++j)
      SetPoint(i, j, -0.5f + j / 12.0f, -0.5f + i / 9.0f, 0.0f, {1.0f, 0.5f, 0.25f});
  for (std::int32_t rows : {0, 2, 1}) EXPECT_EQ(DifferingPixels(rows), 0) << rows;
}

// The saver's own path: the session prepares each frame on its threads and
// records the stream into chunks on them; frame after frame the pixels are
// those of the straightforward frame and its immediate-mode batch.
TEST_F(VertexArraysTest, SessionFramesOnThreadsGiveTheSamePixels) {
  constexpr int kWidth = 256, kHeight = 160;
  MakeScene(kWidth, kHeight);
  for (int pattern : {4, 13}) {
    SessionStart start;
    start.settings = DefaultSettings();
    start.settings.Algoritm = pattern;
    start.settings.Bright = 1;
    start.settings.Speed = 100;
    start.viewWidth = kWidth;
    start.viewHeight = kHeight;
    start.seed = 321;
    WorkerPool one(1), two(2);
    SaverSession reference(one), fast(two);
    reference.Start(start);
    fast.Start(start);
    for (int frame = 0; frame < 3; ++frame) {
      const std::vector<unsigned char> a = Pixels([&] { RenderFrame(reference.State()); });
      const std::vector<unsigned char> b = Pixels([&] { RenderFrame(fast); });
      EXPECT_TRUE(a == b) << "pattern " << pattern << ", frame " << frame;
    }
  }
}

TEST(VertexArraysClipping, OnlyCornersAtOrBeyondTheViewEdgeCount) {
  struct Case {
    const char* name;
    Vec3f far;
    bool needs;
  };
  const Case cases[] = {
      {"well inside", {0.3f, -0.3f, 0.5f}, false},
      {"x at the edge", {0.495f, 0.0f, 0.0f}, true},
      {"x beyond", {-0.5f, 0.0f, 0.0f}, true},
      {"y beyond", {0.0f, 0.51f, 0.0f}, true},
      {"z at the depth limit", {0.0f, 0.0f, 1.0f}, true},
      {"z beyond", {0.0f, 0.0f, -1.2f}, true},
      {"just inside the margin", {0.49f, -0.49f, 0.99f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(OutsideInterior(c.far), c.needs) << c.name;
}

}  // namespace
}  // namespace velorin
