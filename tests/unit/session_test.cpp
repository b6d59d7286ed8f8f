// The session a shell drives: how it starts under each sizing rule, which
// setting changes regenerate, and how a resize keeps the animation going.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/session.h"
#include "reference/frame.h"
#include "settings/settings_table.h"
#include "test_support.h"

namespace velorin {
namespace {

using velorin_test::RecordingRandom;

// Bounds of the draws a start makes: the pattern when Rands is set, one
// jitter per cell, then the six animation values.
std::vector<std::int32_t> StartDraws(bool rands, int rows, int cols) {
  std::vector<std::int32_t> b;
  if (rands) b.push_back(30);
  b.insert(b.end(), static_cast<std::size_t>(rows + 1) * (cols + 1), 100);
  b.insert(b.end(), {6280, 12560, 18840, 400, 500, 600});
  return b;
}

SaverSettings Settings(int speed, int bright, int algoritm, int detail, int color, bool rands) {
  SaverSettings s;
  s.Speed = speed;
  s.Bright = bright;
  s.Algoritm = algoritm;
  s.Detail = detail;
  s.Color = color;
  s.Rands = rands;
  return s;
}

bool SameCells(const SurfaceState& a, const SurfaceState& b) {
  if (a.GridRows != b.GridRows || a.GridCols != b.GridCols) return false;
  for (auto arr : {&SurfaceGrid::CellX, &SurfaceGrid::CellY, &SurfaceGrid::CellJitter,
                   &SurfaceGrid::PatternA, &SurfaceGrid::PatternB, &SurfaceGrid::PatternC,
                   &SurfaceGrid::CellRed, &SurfaceGrid::CellZ}) {
    if (!velorin_test::SameBits(a.Grid.*arr, b.Grid.*arr, a.LastRow(), a.LastCol())) return false;
  }
  return true;
}

// The process's pool, as the shells hold one; two threads, so that the
// sessions here split their work as the saver does.
WorkerPool& TestPool() {
  static WorkerPool pool(2);
  return pool;
}

bool SameAnimation(const AnimationState& a, const AnimationState& b) {
  return velorin_test::SameBits(a, b);
}

TEST(SessionStart, EachRuleSizesItsGridAndDrawsInOrder) {
  const struct {
    const char* name;
    SizingRule rule;
    SaverSettings settings;
    int w, h;
    int rows, cols;
  } cases[] = {
      {"full screen 1920x1080", SizingRule::FullScreen, DefaultSettings(), 1920, 1080, 216, 384},
      {"full screen, Rands off", SizingRule::FullScreen, Settings(50, 4, 9, 15, 3, false), 1440,
       900, 112, 179},
      {"settings window", SizingRule::SettingsWindow, DefaultSettings(), 512, 382, 127, 170},
      {"settings window, detail 17", SizingRule::SettingsWindow, Settings(50, 4, 9, 17, 3, true),
       512, 382, 96, 129},
      {"preview 152x112", SizingRule::Preview, PreviewSettings(), 152, 112, 50, 68},
      {"preview 100x80", SizingRule::Preview, PreviewSettings(), 100, 80, 50, 62},
      {"preview of no height", SizingRule::Preview, PreviewSettings(), 152, 0, 50, 1},
      {"preview 20:1", SizingRule::Preview, PreviewSettings(), 2000, 100, 50, 960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRandom rng(5);
    SaverSession session(TestPool());
    session.State().Rng = &rng;
    SessionStart start;
    start.settings = c.settings;
    start.rule = c.rule;
    start.viewWidth = c.w;
    start.viewHeight = c.h;
    start.seed = 42;
    session.Start(start);
    const SaverState& s = session.State();
    EXPECT_EQ(s.GridRows, c.rows);
    EXPECT_EQ(s.GridCols, c.cols);
    EXPECT_EQ(s.ViewWidth, c.w);
    EXPECT_EQ(s.ViewHeight, c.h);
    EXPECT_EQ(rng.bounds, StartDraws(c.settings.Rands, c.rows, c.cols));
    if (c.settings.Rands) {
      EXPECT_GE(s.Settings.Algoritm, 1);
      EXPECT_LE(s.Settings.Algoritm, 30);
    } else {
      EXPECT_EQ(s.Settings.Algoritm, c.settings.Algoritm);
    }
    // Only the grid in use has cells: a preview holds a few thousand.
    EXPECT_EQ(s.Grid.RowCount(), c.rows + 1);
    EXPECT_EQ(s.Grid.ColCount(), c.cols + 1);
  }
}

// The session's start is the steps a window used to take by hand, bit for
// bit: seed, the random pattern, the grid, GenerateSurface.
TEST(SessionStart, SameNumbersAsTheStepsByHand) {
  for (int detail : {5, 18}) {
    SCOPED_TRACE(detail);
    SaverSession session(TestPool());
    SessionStart start;
    start.settings = Settings(70, 2, 1, detail, 6, true);
    start.viewWidth = 800;
    start.viewHeight = 600;
    start.seed = 1234;
    session.Start(start);

    SaverState& hand = velorin_test::FreshState();
    hand.Settings = start.settings;
    hand.Rng->Seed(1234);
    hand.Settings.Algoritm = hand.Random(30) + 1;
    const GridSize g = SaverGridSize(800, 600, detail);
    hand.SizeGrid(g.rows, g.cols);
    GenerateSurface(hand);
    EXPECT_EQ(session.Settings().Algoritm, hand.Settings.Algoritm);
    EXPECT_TRUE(SameCells(session.State(), hand));
    EXPECT_TRUE(SameAnimation(session.State().Animation, hand.Animation));

    for (int f = 0; f < 3; ++f) {
      session.PrepareFrame();
      PrepareFrame(hand);
    }
    EXPECT_TRUE(SameCells(session.State(), hand));
  }
}

// An explicit grid, and an explicit animation state in place of the drawn
// one: the patterns see it, and the frames run from it.
TEST(SessionStart, ExplicitGridAndStateBeforeThePatternPass) {
  SaverSession session(TestPool());
  SessionStart start;
  start.settings = Settings(50, 4, 21, 18, 3, false);
  start.rule = SizingRule::Explicit;
  start.grid = {7, 11};
  start.viewWidth = 640;
  start.viewHeight = 480;
  start.phases = {{1, 2, 3}};
  start.rates = {{0.01L, -0.01L, 0.02L}};
  start.waves = {{0.5L, -0.5L}};
  session.Start(start);
  const SaverState& s = session.State();
  ASSERT_EQ(s.GridRows, 7);
  ASSERT_EQ(s.GridCols, 11);
  const AnimationState want{1, 0.01L, 2, -0.01L, 3, 0.02L};
  EXPECT_TRUE(SameAnimation(s.Animation, want));
  EXPECT_EQ(s.WaveA, 0.5L);
  EXPECT_EQ(s.WaveB, -0.5L);
  PatternContext ctx;
  ctx.PhaseC = 3;
  ctx.WaveA = 0.5L;
  ctx.WaveB = -0.5L;
  PatternScratch scratch{};
  PatternValues v;
  const ext x = s.Grid.CellX[4][6], y = s.Grid.CellY[4][6];
  ASSERT_TRUE(ComputePattern(21, x, y, RadialValue(x, y), ctx, scratch, v));
  EXPECT_EQ(s.Grid.PatternA[4][6], v.A);
  EXPECT_EQ(s.Grid.PatternC[4][6], v.C);
}

class SessionChange : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.State().Rng = &rng_;
    SessionStart start;
    start.settings = Settings(50, 4, 7, 18, 3, false);
    start.rule = SizingRule::SettingsWindow;
    start.viewWidth = 512;
    start.viewHeight = 382;
    start.seed = 9;
    session_.Start(start);
    session_.PrepareFrame();
    rng_.bounds.clear();
  }

  RecordingRandom rng_{3};
  SaverSession session_{TestPool()};
};

// Speed, Bright, Color and Rands take effect without touching the surface:
// no draw, the same cells, the same animation.
TEST_F(SessionChange, OnlyPatternAndDetailRegenerate) {
  const struct {
    SettingsField field;
    std::int32_t value;
    bool regenerates;
  } cases[] = {
      {kFieldSpeed, 90, false},   {kFieldBright, 9, false},    {kFieldColor, 6, false},
      {kFieldRands, 1, false},    {kFieldRands, 0, false},     {kFieldAlgoritm, 7, false},
      {kFieldDetail, 18, false},  {kFieldAlgoritm, 12, true},  {kFieldDetail, 19, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(SpecOf(c.field).valueName) + " := " + std::to_string(c.value));
    SaverState& before = velorin_test::FreshState();
    const SaverState& s = session_.State();
    before.Grid.Reserve(s.LastRow(), s.LastCol());
    before.GridRows = s.GridRows;
    before.GridCols = s.GridCols;
    for (int i = 0; i <= s.LastRow(); ++i)
      for (auto arr : {&SurfaceGrid::CellX, &SurfaceGrid::CellY, &SurfaceGrid::CellJitter,
                       &SurfaceGrid::PatternA, &SurfaceGrid::PatternB, &SurfaceGrid::PatternC,
                       &SurfaceGrid::CellRed, &SurfaceGrid::CellZ})
        std::memcpy((before.Grid.*arr)[i], (s.Grid.*arr)[i], (s.LastCol() + 1) * sizeof(ext));
    const AnimationState animation = s.Animation;
    rng_.bounds.clear();

    EXPECT_EQ(session_.ChangeSetting(c.field, c.value), c.regenerates);
    EXPECT_EQ(GetSetting(session_.Settings(), c.field), c.value);
    if (c.regenerates) {
      EXPECT_EQ(rng_.bounds, StartDraws(false, s.GridRows, s.GridCols));
    } else {
      EXPECT_TRUE(rng_.bounds.empty());
      EXPECT_TRUE(SameCells(before, s));
      EXPECT_TRUE(SameAnimation(animation, s.Animation));
    }
  }
  // Detail 19 resized the settings window's grid by its own rule.
  EXPECT_EQ(session_.State().GridRows, 191);
  EXPECT_EQ(session_.State().GridCols, 256);
}

// A new speed shows in the very next frame's phase step.
TEST_F(SessionChange, NewSpeedMovesTheNextFrame) {
  session_.ChangeSetting(kFieldSpeed, 0);
  const AnimationState frozen = session_.State().Animation;
  session_.PrepareFrame();
  EXPECT_TRUE(SameAnimation(frozen, session_.State().Animation));
  session_.ChangeSetting(kFieldSpeed, 100);
  session_.PrepareFrame();
  EXPECT_NE(session_.State().Animation.PhaseA, frozen.PhaseA);
}

// A resize builds the same pattern on a grid for the new size, from the
// animation values it was generated with, while the running animation
// carries on where it was.
TEST(SessionResize, NewGridSamePatternRunningAnimationKept) {
  SaverSession session(TestPool());
  SessionStart start;
  start.settings = Settings(100, 4, 22, 18, 3, false);
  start.viewWidth = 1280;
  start.viewHeight = 720;
  start.seed = 77;
  session.Start(start);
  const AnimationState generated = session.State().Animation;
  for (int f = 0; f < 20; ++f) session.PrepareFrame();
  const AnimationState running = session.State().Animation;
  const ext waveA = session.State().WaveA, waveB = session.State().WaveB;

  session.Resize(800, 600);
  const SaverState& s = session.State();
  const GridSize g = SaverGridSize(800, 600, 18);
  EXPECT_EQ(s.GridRows, g.rows);
  EXPECT_EQ(s.GridCols, g.cols);
  EXPECT_EQ(s.ViewWidth, 800);
  EXPECT_EQ(s.Settings.Algoritm, 22);
  EXPECT_TRUE(SameAnimation(s.Animation, running));
  EXPECT_EQ(s.WaveA, waveA);
  EXPECT_EQ(s.WaveB, waveB);

  // Pattern 22 reads PhaseC and the waves: those of the generation (no
  // frame had run then, so the waves were 0), not the running ones.
  PatternContext ctx;
  ctx.PhaseC = generated.PhaseC;
  PatternScratch scratch{};
  for (int i : {0, g.rows / 2, g.rows}) {
    const ext x = s.Grid.CellX[i][3], y = s.Grid.CellY[i][3];
    PatternValues v;
    ComputePattern(22, x, y, RadialValue(x, y), ctx, scratch, v);
    EXPECT_EQ(s.Grid.PatternA[i][3], v.A) << "row " << i;
    EXPECT_EQ(s.Grid.PatternB[i][3], v.B) << "row " << i;
  }
}

}  // namespace
}  // namespace velorin
