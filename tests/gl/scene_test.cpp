// The scene that InitGL sets and what the stream looks like once drawn, on a
// real offscreen context (EGL, Mesa's software renderer).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/offscreen_gl.h"
#include "gl/gl_scene.h"
#include "render/frame_pipeline.h"
#include "render/vertex_chunk.h"
#include "settings/grid_sizing.h"
#include "surface/generator.h"
#include "surface/worker_pool.h"

namespace velorin {
namespace {

struct Rgb {
  int r, g, b;
};

class SceneTest : public ::testing::Test {
 protected:
  // A context of `width` x (`height` + `bottom`) pixels with the scene set
  // for a picture of `width` x `height` whose lower edge is `bottom`.
  void MakeScene(int width, int height, int bottom = 0) {
    std::string error;
    ASSERT_TRUE(context_.Create(width, height + bottom, error)) << error;
    s_->ViewWidth = width;
    s_->ViewHeight = height;
    InitGL(width, height, bottom);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  std::vector<unsigned char> ReadBottomFirst() {
    std::vector<unsigned char> px(static_cast<std::size_t>(context_.Width()) * context_.Height() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, context_.Width(), context_.Height(), GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
  }

  // The pixel where scene point (x, y) lands, for a picture at the bottom.
  Rgb PixelAt(const std::vector<unsigned char>& px, double x, double y) {
    const int col = static_cast<int>((x + 0.495) / 0.99 * s_->ViewWidth);
    const int row = static_cast<int>((y + 0.495) / 0.99 * s_->ViewHeight);
    const unsigned char* p = &px[(static_cast<std::size_t>(row) * context_.Width() + col) * 3];
    return {p[0], p[1], p[2]};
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

  // The stream of the state as it stands, recorded and drawn as the saver
  // does it.
  void DrawStream() {
    VertexChunk chunk;
    chunk.RecordRows(*s_, 0, s_->LastRow());
    DrawChunk(chunk);
  }

  // One frame as the saver makes and draws it.
  void DrawFrame() {
    pipeline_.Run(*s_, pool_, [](const VertexChunk& chunk) { DrawChunk(chunk); });
  }

  OffscreenContext context_;
  std::unique_ptr<SaverState> s_ = SaverState::Create();
  WorkerPool pool_{1};
  FramePipeline pipeline_;
};

// --- InitGL, read back ----------------------------------------------------

TEST_F(SceneTest, ViewportAndProjectionAreTheSquareOrthoAboveTheBottomStrip) {
  MakeScene(200, 100, 30);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 30);
  EXPECT_EQ(viewport[2], 200);
  EXPECT_EQ(viewport[3], 100);

  // glOrtho(-0.495, 0.495, -0.495, 0.495, -1, 1): the same square on both
  // axes whatever the viewport's shape, z kept within -1..1.
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  const float scale = static_cast<float>(2.0 / 0.99);
  const float expected[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(projection[k], expected[k]) << "element " << k;

  GLfloat modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(modelview[k], (k % 5 == 0) ? 1.0f : 0.0f) << k;
}

TEST_F(SceneTest, LightAndMaterialHoldTheSinglePrecisionValues) {
  MakeScene(64, 48);
  struct Case {
    const char* name;
    bool light;  // light 0, else front material
    GLenum pname;
    int count;
    std::array<float, 4> want;
  };
  const Case cases[] = {
      {"light ambient", true, GL_AMBIENT, 4, {0.2f, 0.2f, 0.2f, 1.0f}},
      {"light diffuse", true, GL_DIFFUSE, 4, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"light specular", true, GL_SPECULAR, 4, {0.5f, 0.5f, 0.5f, 1.0f}},
      // Given with the identity model-view, so it is already in eye space.
      {"light position", true, GL_POSITION, 4, {0.0f, 0.0f, 1.0f, 1.0f}},
      {"spot direction", true, GL_SPOT_DIRECTION, 3, {0.0f, 0.0f, -1.0f, 0.0f}},
      {"spot cut-off", true, GL_SPOT_CUTOFF, 1, {180.0f}},
      {"constant attenuation", true, GL_CONSTANT_ATTENUATION, 1, {1.0f}},
      {"linear attenuation", true, GL_LINEAR_ATTENUATION, 1, {0.0f}},
      {"material specular", false, GL_SPECULAR, 4, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"material emission", false, GL_EMISSION, 4, {0.2f, 0.2f, 0.2f, 1.0f}},
      {"material shininess", false, GL_SHININESS, 1, {5.0f}},
  };
  for (const Case& c : cases) {
    GLfloat got[4] = {-9, -9, -9, -9};
    if (c.light)
      glGetLightfv(GL_LIGHT0, c.pname, got);
    else
      glGetMaterialfv(GL_FRONT, c.pname, got);
    for (int k = 0; k < c.count; ++k) EXPECT_EQ(got[k], c.want[k]) << c.name << " [" << k << "]";
  }

  GLfloat localViewer = 0;
  glGetFloatv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
  EXPECT_EQ(localViewer, 1.0f);
  GLfloat twoSide = -1;
  glGetFloatv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
  EXPECT_EQ(twoSide, 0.0f);
  GLfloat globalAmbient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(globalAmbient[k], k < 3 ? 0.2f : 1.0f);
}

TEST_F(SceneTest, VertexColourBecomesAmbientAndDiffuseOfBothFaces) {
  MakeScene(64, 48);
  GLint face = 0, parameter = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &parameter);
  EXPECT_EQ(face, GL_FRONT_AND_BACK);
  EXPECT_EQ(parameter, GL_AMBIENT_AND_DIFFUSE);

  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  for (GLenum side : {GL_FRONT, GL_BACK}) {
    for (GLenum pname : {GL_AMBIENT, GL_DIFFUSE}) {
      GLfloat got[4];
      glGetMaterialfv(side, pname, got);
      EXPECT_EQ(got[0], 0.25f);
      EXPECT_EQ(got[1], 0.5f);
      EXPECT_EQ(got[2], 0.75f);
    }
  }
}

TEST_F(SceneTest, SwitchesAreAsTheSceneNeedsThem) {
  MakeScene(64, 48);
  struct Cap {
    const char* name;
    GLenum cap;
    bool on;
  };
  const Cap caps[] = {
      {"colour material", GL_COLOR_MATERIAL, true}, {"face culling", GL_CULL_FACE, true},
      {"normalise", GL_NORMALIZE, true},            {"lighting", GL_LIGHTING, true},
      {"light 0", GL_LIGHT0, true},                 {"light 1", GL_LIGHT1, false},
      {"depth test", GL_DEPTH_TEST, false},
  };
  for (const Cap& c : caps) EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.on) << c.name;

  struct Value {
    const char* name;
    GLenum pname;
    GLint want;
  };
  const Value values[] = {
      {"culled face", GL_CULL_FACE_MODE, GL_BACK},
      {"front face", GL_FRONT_FACE, GL_CCW},
      {"shading", GL_SHADE_MODEL, GL_SMOOTH},
      {"depth bits", GL_DEPTH_BITS, 0},  // like the saver's pixel format
      {"stencil bits", GL_STENCIL_BITS, 0},
  };
  for (const Value& v : values) {
    GLint got = -1;
    glGetIntegerv(v.pname, &got);
    EXPECT_EQ(got, v.want) << v.name;
  }
}

// --- Drawing ----------------------------------------------------------------

// One cell filling most of the view; `sx`, `sy` mirror it. A mirror on one
// axis turns both of its triangles clockwise on screen.
TEST_F(SceneTest, ClockwiseTrianglesAreNotDrawn) {
  MakeScene(80, 80);
  struct Case {
    const char* name;
    float sx, sy;
    bool drawn;
  };
  const Case cases[] = {
      {"as emitted", 1, 1, true},
      {"mirrored in x", -1, 1, false},
      {"mirrored in y", 1, -1, false},
      {"turned half round", -1, -1, true},
  };
  const std::array<float, 3> white{1, 1, 1};
  for (const Case& c : cases) {
    s_->SizeGrid(1, 1);
    SetPoint(0, 0, -0.4f * c.sx, -0.4f * c.sy, 0, white);
    SetPoint(0, 1, 0.4f * c.sx, -0.4f * c.sy, 0, white);
    SetPoint(1, 0, -0.4f * c.sx, 0.4f * c.sy, 0, white);
    SetPoint(1, 1, 0.4f * c.sx, 0.4f * c.sy, 0, white);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawStream();
    const std::vector<unsigned char> px = ReadBottomFirst();
    // One point inside each of the two triangles.
    for (const auto& [x, y] : {std::pair{-0.2, 0.2}, std::pair{0.2, -0.2}}) {
      const Rgb p = PixelAt(px, x, y);
      const bool lit = p.r > 40 && p.g > 40 && p.b > 40;
      EXPECT_EQ(lit, c.drawn) << c.name << " at (" << x << ", " << y << "): " << p.r << ","
                              << p.g << "," << p.b;
    }
  }
}

// Cells 0 and 2 of a three-cell column are the same square (cell 1 between
// them is turned over and culled). Without a depth test the later one is
// seen, whichever of the two lies nearer the viewer.
TEST_F(SceneTest, ALaterTriangleCoversAnEarlierOne) {
  MakeScene(80, 80);
  const std::array<float, 3> red{1, 0, 0}, blue{0, 0, 1};
  for (float earlierZ : {0.5f, -0.5f}) {
    const float laterZ = -earlierZ;
    s_->SizeGrid(3, 1);
    for (int j = 0; j < 2; ++j) {
      const float x = j == 0 ? -0.4f : 0.4f;
      SetPoint(0, j, x, -0.4f, earlierZ, red);
      SetPoint(1, j, x, 0.4f, earlierZ, red);
      SetPoint(2, j, x, -0.4f, laterZ, blue);
      SetPoint(3, j, x, 0.4f, laterZ, blue);
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawStream();
    const std::vector<unsigned char> px = ReadBottomFirst();
    for (const auto& [x, y] : {std::pair{-0.2, 0.2}, std::pair{0.2, -0.2}}) {
      const Rgb p = PixelAt(px, x, y);
      EXPECT_GT(p.b, p.r + 60) << "earlier z " << earlierZ << " at (" << x << ", " << y
                               << "): " << p.r << "," << p.g << "," << p.b;
    }
  }
}

// The settings window's layout: a 512 x 382 picture 154 pixels above the
// bottom of the client area, cleared to silver.
TEST_F(SceneTest, StripBelowTheRaisedViewportKeepsTheClearColour) {
  constexpr int kWidth = 512, kHeight = 382, kBottom = 154;
  MakeScene(kWidth, kHeight, kBottom);
  s_->Settings = DefaultSettings();
  s_->Settings.Algoritm = 12;
  const GridSize g = SettingsGridSize(kWidth, kHeight, s_->Settings.Detail);
  s_->GridRows = g.rows;
  s_->GridCols = g.cols;
  s_->Rng->Seed(154);
  GenerateSurface(*s_);
  glClearColor(0.753f, 0.753f, 0.753f, 0.0f);
  for (int frame = 0; frame < 2; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawFrame();
  }
  const std::vector<unsigned char> px = ReadBottomFirst();
  const auto isSilver = [&](int row, int col) {
    const unsigned char* p = &px[(static_cast<std::size_t>(row) * kWidth + col) * 3];
    return p[0] == 192 && p[1] == 192 && p[2] == 192;
  };
  int strayPixels = 0;
  for (int row = 0; row < kBottom; ++row)
    for (int col = 0; col < kWidth; ++col) strayPixels += !isSilver(row, col);
  EXPECT_EQ(strayPixels, 0) << "pixels below the picture that are not silver";

  // The picture reaches down to the strip and up to the top.
  for (int row : {kBottom, kBottom + kHeight - 1}) {
    int silver = 0;
    for (int col = 0; col < kWidth; ++col) silver += isSilver(row, col);
    EXPECT_LT(silver, kWidth / 2) << "row " << row << " looks undrawn";
  }
}

// Every pattern, drawn with the first-run settings, shows a picture: many
// colours, and none of the clear colour left over inside it.
TEST_F(SceneTest, EveryPatternDrawsAVariedPicture) {
  constexpr int kWidth = 160, kHeight = 120;
  MakeScene(kWidth, kHeight);
  for (int pattern = 1; pattern <= 30; ++pattern) {
    s_->Settings = DefaultSettings();
    s_->Settings.Algoritm = pattern;
    const GridSize g = SaverGridSize(kWidth, kHeight, s_->Settings.Detail);
    s_->GridRows = g.rows;
    s_->GridCols = g.cols;
    s_->Rng->Seed(1000 + pattern);
    GenerateSurface(*s_);
    glClearColor(1.0f, 0.0f, 1.0f, 0.0f);  // a colour the lighting cannot make
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawFrame();
    const std::vector<unsigned char> px = ReadBottomFirst();
    std::set<std::uint32_t> colours;
    int cleared = 0;
    for (std::size_t k = 0; k < px.size(); k += 3) {
      colours.insert(px[k] << 16 | px[k + 1] << 8 | px[k + 2]);
      cleared += px[k] == 255 && px[k + 1] == 0 && px[k + 2] == 255;
    }
    EXPECT_GE(colours.size(), 200u) << "pattern " << pattern;
    EXPECT_EQ(cleared, 0) << "pattern " << pattern << " left pixels undrawn";
  }
}

}  // namespace
}  // namespace velorin
