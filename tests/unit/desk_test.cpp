// The desk: a picture per monitor through a night of monitors that come and
// go, with a fake window system standing in for the shell.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/desk.h"
#include "test_support.h"

namespace velorin {
namespace {

// Windows as the shell would keep them, with failures on demand.
class FakeShell final : public DeskShell {
 public:
  struct Window {
    DeskRect rect;
    SaverSession* session;
    bool main;
  };

  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override {
    ++opens;
    if (failMain && main) return 0;
    if (failing.count({rect.x, rect.y}) != 0) return 0;
    const DeskWindow id = next++;
    windows[id] = {rect, session, main};
    return id;
  }
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override {
    ASSERT_EQ(windows.count(window), 1u) << "moved a window that is not open";
    EXPECT_EQ(windows[window].session, session);
    windows[window].rect = rect;
    // What a shell's reshape does besides the viewport.
    if (session != nullptr) session->Resize(rect.width, rect.height);
  }
  void CloseWindow(DeskWindow window) override {
    ASSERT_EQ(windows.count(window), 1u) << "closed a window that is not open";
    windows.erase(window);
  }
  DeskPoint Cursor() override { return cursor; }

  std::map<DeskWindow, Window> windows;
  std::set<std::pair<int, int>> failing;  // top-left corners whose window fails
  bool failMain = false;
  DeskPoint cursor{10, 10};
  DeskWindow next = 1;
  int opens = 0;
};

WorkerPool& Pool() {
  static WorkerPool pool(2);
  return pool;
}

SaverSettings Settings(bool rands, std::int32_t displays = kEveryDisplay) {
  SaverSettings s = DefaultSettings();
  s.Detail = 1;  // small grids: a thousand layouts in a moment
  s.Algoritm = 7;
  s.Rands = rands;
  s.Displays = displays;
  return s;
}

DeskRect Primary(DeskRect r) {
  r.primary = true;
  return r;
}

// Checks that the desk and the window system agree: one open window per
// covered monitor at its rectangle, the primary's the main one, a session
// for each drawn one and for no other.
void ExpectConsistent(const Desk& desk, const FakeShell& shell, bool primaryOnly) {
  std::size_t covered = 0, drawn = 0;
  std::set<const SaverSession*> sessions;
  for (std::size_t k = 0; k < desk.Monitors(); ++k) {
    const DeskWindow w = desk.WindowOf(k);
    if (w == 0) {
      EXPECT_EQ(desk.SessionOf(k), nullptr) << "an uncovered monitor keeps no grid";
      continue;
    }
    ++covered;
    ASSERT_EQ(shell.windows.count(w), 1u) << "monitor " << k;
    const FakeShell::Window& win = shell.windows.at(w);
    EXPECT_EQ(win.rect, desk.RectOf(k)) << "monitor " << k;
    EXPECT_EQ(win.main, k == 0);
    EXPECT_EQ(win.session, desk.SessionOf(k));
    if (primaryOnly && k > 0) {
      EXPECT_EQ(desk.SessionOf(k), nullptr) << "monitor " << k;
    }
    if (desk.SessionOf(k) != nullptr) {
      ++drawn;
      sessions.insert(desk.SessionOf(k));
      EXPECT_EQ(desk.SessionOf(k)->State().ViewWidth, desk.RectOf(k).width);
      EXPECT_EQ(desk.SessionOf(k)->State().ViewHeight, desk.RectOf(k).height);
    }
  }
  EXPECT_EQ(shell.windows.size(), covered) << "a window left open with no monitor";
  EXPECT_EQ(desk.Sessions(), drawn);
  EXPECT_EQ(sessions.size(), drawn);
}

const DeskRect kP{0, 0, 96, 64};
const DeskRect kLeft{-80, 0, 80, 60};
const DeskRect kAbove{0, -48, 72, 48};
const DeskRect kRight{96, 0, 96, 64};

TEST(Desk, StartsAPicturePerMonitorInOnePattern) {
  FakeShell shell;
  Desk desk(Pool(), shell);
  ASSERT_TRUE(desk.Start(Settings(true), 42, {Primary(kP), kLeft, kAbove}));
  ExpectConsistent(desk, shell, false);
  ASSERT_EQ(desk.Sessions(), 3u);
  const int pattern = desk.SessionOf(0)->Settings().Algoritm;
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_EQ(desk.SessionOf(k)->Settings().Algoritm, pattern) << "monitor " << k;
  }
  EXPECT_EQ(desk.CursorReference().x, shell.cursor.x);
}

// Two monitors of one size side by side must not mirror each other, and a
// seed gives the same desk again.
TEST(Desk, EqualMonitorsDifferAndASeedRepeats) {
  FakeShell shellA, shellB;
  Desk a(Pool(), shellA), b(Pool(), shellB);
  ASSERT_TRUE(a.Start(Settings(false), 7, {Primary(kP), kRight}));
  ASSERT_TRUE(b.Start(Settings(false), 7, {Primary(kP), kRight}));
  const AnimationState& left = a.SessionOf(0)->State().Animation;
  const AnimationState& right = a.SessionOf(1)->State().Animation;
  EXPECT_FALSE(velorin_test::SameBits(left, right)) << "equal monitors mirror each other";
  EXPECT_FALSE(velorin_test::SameBits(a.SessionOf(0)->State().Grid.CellJitter,
                                      a.SessionOf(1)->State().Grid.CellJitter, 2, 4));
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(velorin_test::SameBits(a.SessionOf(k)->State().Animation,
                                       b.SessionOf(k)->State().Animation))
        << "monitor " << k;
  }
  EXPECT_EQ(Desk::PictureSeed(7, 0), 7u);
  EXPECT_NE(Desk::PictureSeed(7, 1), Desk::PictureSeed(7, 2));
  EXPECT_NE(Desk::PictureSeed(7, 1), Desk::PictureSeed(8, 1));
}

TEST(Desk, AWindowThatCannotBeMade) {
  {
    SCOPED_TRACE("the main window: an error, nothing left open");
    FakeShell shell;
    shell.failMain = true;
    Desk desk(Pool(), shell);
    EXPECT_FALSE(desk.Start(Settings(false), 1, {Primary(kP), kLeft}));
    EXPECT_EQ(desk.Sessions(), 0u);
    EXPECT_TRUE(shell.windows.empty());
  }
  {
    SCOPED_TRACE("a secondary: its monitor uncovered, the others drawn, retried on a change");
    FakeShell shell;
    shell.failing = {{kLeft.x, kLeft.y}};
    Desk desk(Pool(), shell);
    ASSERT_TRUE(desk.Start(Settings(false), 1, {Primary(kP), kLeft, kAbove}));
    ExpectConsistent(desk, shell, false);
    EXPECT_EQ(desk.WindowOf(1), 0u);
    EXPECT_EQ(desk.Sessions(), 2u);
    shell.failing.clear();
    DeskRect moved = kLeft;
    moved.y = 4;
    desk.Change({Primary(kP), moved, kAbove});
    ExpectConsistent(desk, shell, false);
    EXPECT_NE(desk.WindowOf(1), 0u);
    EXPECT_EQ(desk.Sessions(), 3u);
  }
}

DeskInput At(int x, int y) { return {InputKind::Pointer, {x, y}}; }

// A layout change is no input: the reference is where the cursor is after
// it, so the first event there ends nothing, while a real jump still does.
TEST(Desk, ALayoutChangeIsNoMouseJump) {
  FakeShell shell;
  Desk desk(Pool(), shell);
  const std::vector<DeskRect> before = {Primary(kP), kLeft};
  const std::vector<DeskRect> after = {Primary({0, 0, 80, 60})};
  ASSERT_TRUE(desk.Start(Settings(false), 3, before));
  auto reads = [&] { return before; };
  EXPECT_FALSE(desk.InputEnds(At(60, 10), reads, 0));
  // The primary unplugged from under the cursor: the left monitor becomes
  // the primary at (0,0) and the cursor lands 500 pixels away.
  shell.cursor = {560, 400};
  desk.Change(after);
  auto readsAfter = [&] { return after; };
  EXPECT_FALSE(desk.InputEnds(At(560, 401), readsAfter, 0));
  EXPECT_TRUE(desk.InputEnds(At(560 + 101, 401), readsAfter, 0));
}

// The cursor moved by a layout change whose notice has not come yet: the
// monitors already read differently, so the move ends nothing; it becomes
// the reference, and the layout is followed once it has held.
TEST(Desk, AJumpReportedBeforeItsLayoutChangeEndsNothing) {
  FakeShell shell;
  Desk desk(Pool(), shell);
  const std::vector<DeskRect> before = {Primary(kP), kLeft};
  const std::vector<DeskRect> after = {Primary(kP)};
  ASSERT_TRUE(desk.Start(Settings(false), 3, before));
  int readings = 0;
  std::vector<DeskRect> now = after;
  auto reads = [&] {
    ++readings;
    return now;
  };
  EXPECT_FALSE(desk.InputEnds(At(10 - 500, 10), reads, 1000));
  EXPECT_EQ(readings, 1) << "a would-be jump reads the monitors";
  EXPECT_EQ(desk.CursorReference().x, 10 - 500);
  EXPECT_EQ(desk.Monitors(), 2u) << "not followed before it has held";
  EXPECT_EQ(desk.NextMonitorsRead(), 1000 + kLayoutSettleMs);
  // Glides read nothing.
  EXPECT_FALSE(desk.InputEnds(At(10 - 450, 10), reads, 1100));
  EXPECT_EQ(readings, 1);
  // Held: followed, and a jump against the layout read now ends the saver.
  shell.cursor = {20, 20};
  EXPECT_EQ(desk.MonitorsRead(after, 1000 + kLayoutSettleMs), -1);
  EXPECT_EQ(desk.Monitors(), 1u);
  EXPECT_EQ(desk.CursorReference().x, 20) << "read anew with the layout";
  EXPECT_TRUE(desk.InputEnds(At(20 + 101, 20), reads, 1400));
  EXPECT_EQ(readings, 2);
}

// Keys and buttons end the saver; neither moves the reference.
TEST(Desk, AKeyOrAButtonEnds) {
  FakeShell shell;
  Desk desk(Pool(), shell);
  ASSERT_TRUE(desk.Start(Settings(false), 3, {Primary(kP)}));
  int readings = 0;
  auto reads = [&] {
    ++readings;
    return std::vector<DeskRect>{Primary(kP)};
  };
  for (InputKind kind : {InputKind::Key, InputKind::Button}) {
    EXPECT_TRUE(desk.InputEnds({kind, {10, 10}}, reads, 0));
  }
  EXPECT_EQ(readings, 0);
}

// Every picture of a tick is drawn before any is shown; only those drawn
// are shown, and a window whose facts rule it out is neither.
TEST(Desk, ATickDrawsEveryPictureThenShowsEvery) {
  FakeShell shell;
  Desk desk(Pool(), shell);
  ASSERT_TRUE(desk.Start(Settings(false), 3, {Primary(kP), kLeft, kAbove, kRight}));
  const DeskWindow hidden = desk.WindowOf(1);
  const DeskWindow failing = desk.WindowOf(2);
  std::vector<std::string> calls;
  auto facts = [&](DeskWindow w) {
    WindowFacts f;
    f.seen = w != hidden;
    return f;
  };
  auto draw = [&](DeskWindow w, SaverSession*) {
    calls.push_back("draw " + std::to_string(w));
    return w != failing;
  };
  auto show = [&](DeskWindow w) { calls.push_back("show " + std::to_string(w)); };
  const std::string p = std::to_string(desk.WindowOf(0)), f = std::to_string(failing),
                    r = std::to_string(desk.WindowOf(3));
  EXPECT_TRUE(desk.Tick(true, facts, draw, show));
  EXPECT_EQ(calls, (std::vector<std::string>{"draw " + p, "draw " + f, "draw " + r, "show " + p,
                                             "show " + r}));
  calls.clear();
  EXPECT_FALSE(desk.Tick(false, facts, draw, show)) << "display off";
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(desk.AnythingToDraw(true, facts));
  EXPECT_FALSE(desk.AnythingToDraw(false, facts));
}

// A desk of one window (a window given to the saver rather than a monitor):
// under Primary display only it is black when it lies off the primary,
// drawn otherwise, and a black window is drawn (with no session) only when
// its shell says it paints it, while one with a picture is given its
// session.
TEST(Desk, ADeskOfOneWindowOffThePrimary) {
  struct Case {
    const char* name;
    bool primary;
    std::int32_t displays;
    bool painted;      // the shell's facts for the window
    bool hasSession;
    bool drawn;
  };
  const Case cases[] = {
      {"on the primary, primary only", true, kPrimaryDisplayOnly, true, true, true},
      {"off the primary, every display", false, kEveryDisplay, true, true, true},
      {"off the primary, primary only, painted black", false, kPrimaryDisplayOnly, true, false, true},
      {"off the primary, primary only, left black", false, kPrimaryDisplayOnly, false, false, false},
      {"a picture whose context failed", true, kEveryDisplay, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    Desk desk(Pool(), shell);
    DeskRect window = kRight;
    window.primary = c.primary;
    ASSERT_TRUE(desk.Start(Settings(true, c.displays), 5, {window}));
    EXPECT_EQ(desk.SessionOf(0) != nullptr, c.hasSession);
    EXPECT_TRUE(shell.windows.at(desk.WindowOf(0)).main);
    auto facts = [&](DeskWindow) {
      WindowFacts f;
      f.picture = c.painted;
      return f;
    };
    std::vector<const SaverSession*> given;
    auto draw = [&](DeskWindow, SaverSession* session) {
      given.push_back(session);
      return true;
    };
    int shown = 0;
    EXPECT_EQ(desk.AnythingToDraw(true, facts), c.drawn);
    EXPECT_EQ(desk.Tick(true, facts, draw, [&](DeskWindow) { ++shown; }), c.drawn);
    EXPECT_EQ(shown, c.drawn ? 1 : 0);
    if (c.drawn) {
      ASSERT_EQ(given.size(), 1u);
      EXPECT_EQ(given[0], desk.SessionOf(0));
    }
    // Its size changes with the window's, the session (if any) following.
    DeskRect resized = window;
    resized.width = 40;
    desk.Change({resized});
    ExpectConsistent(desk, shell, false);
  }
}

// A night: a thousand random layouts from a small table, each change
// leaving exactly one window per covered monitor and one session per drawn
// one, the cursor reference where the cursor is, and Primary display only
// holding throughout.
TEST(Desk, AThousandLayoutChangesLeaveNothingBehind) {
  const std::vector<DeskRect> pool = {kLeft, kAbove, kRight, {192, 0, 64, 48},
                                      {-80, 60, 80, 60}, {0, 64, 96, 64}};
  for (const std::int32_t displays : {kEveryDisplay, kPrimaryDisplayOnly}) {
    SCOPED_TRACE(displays == kEveryDisplay ? "every display" : "primary display only");
    FakeShell shell;
    Desk desk(Pool(), shell);
    std::mt19937 rng(2026);
    ASSERT_TRUE(desk.Start(Settings(true, displays), 99, {Primary(kP)}));
    const int pattern = desk.SessionOf(0)->Settings().Algoritm;
    for (int cycle = 0; cycle < 1000; ++cycle) {
      std::vector<DeskRect> layout;
      DeskRect primary = kP;
      primary.width = 64 + static_cast<int>(rng() % 3) * 16;  // resized now and then
      layout.push_back(Primary(primary));
      for (const DeskRect& r : pool) {
        if (rng() % 2) layout.push_back(r);
      }
      shell.failing.clear();
      if (rng() % 10 == 0 && layout.size() > 1) {
        shell.failing.insert({layout.back().x, layout.back().y});
      }
      shell.cursor = {static_cast<int>(rng() % 300) - 80, static_cast<int>(rng() % 200) - 48};
      desk.Change(layout);
      ASSERT_EQ(desk.Monitors(), layout.size()) << "cycle " << cycle;
      ExpectConsistent(desk, shell, displays == kPrimaryDisplayOnly);
      if (::testing::Test::HasFailure()) FAIL() << "at cycle " << cycle;
      EXPECT_EQ(desk.CursorReference().x, shell.cursor.x);
      EXPECT_EQ(desk.CursorReference().y, shell.cursor.y);
      for (std::size_t k = 0; k < desk.Monitors(); ++k) {
        if (desk.SessionOf(k) != nullptr) {
          ASSERT_EQ(desk.SessionOf(k)->Settings().Algoritm, pattern);
        }
      }
    }
    desk.Close();
    EXPECT_TRUE(shell.windows.empty());
    EXPECT_EQ(desk.Sessions(), 0u);
  }
}

}  // namespace
}  // namespace velorin
