// The X11 saver: a window of its own, full-screen windows (a desk: one per
// monitor, following the monitors as they come and go), the XScreenSaver
// window (--root) or a foreign window (--window-id), one frame per 30 ms
// tick. With --displays primary, the windows of the other monitors stay
// black. Nothing is drawn into a window nobody can see (unmapped or fully
// covered), nor at all while DPMS has the monitors powered down; with
// nothing to draw the loop sleeps until an X event, a signal or the next
// once-a-second check. Its parts by role: saver.cpp (start, the desk and
// its input, the end), target_windows.cpp (the windows drawn into outside a
// desk), events.cpp (what the server reports), loop.cpp (the clock and the
// frames).
#pragma once

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/desk.h"
#include "app/desk_rules.h"
#include "app/session.h"
#include "platform/x11/desk_windows.h"
#include "platform/x11/options.h"
#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr std::int64_t kTickNs = 30 * 1000 * 1000;
// How often a full-screen desk reads the monitors again on its own.
constexpr std::int64_t kMonitorPollNs = 1000 * 1000 * 1000LL;
// How often the monitors' power level is read: DPMS sends no notice of it.
constexpr std::int64_t kPowerPollNs = 1000 * 1000 * 1000LL;

// One picture outside a desk (own window, --root, --window-id): a window,
// its GL context and the session drawn into it.
struct Picture {
  explicit Picture(WorkerPool& pool) : session(pool) {}
  SaverSession session;
  Window window = 0;
  GLXContext context = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int pendingWidth = 0;
  int pendingHeight = 0;
  // Whether anyone can see the window, from its notices.
  WindowView view;
};

class Saver {
 public:
  Saver(const Options& options, WorkerPool& pool) : opt_(options), pool_(pool) {}
  ~Saver() { Teardown(); }

  // Returns the exit status on failure, 0 when ready to run.
  int Start();
  void Run();

 private:
  bool OpenTargetWindow();
  bool ChooseOwnWindowKind();
  bool CreateOwnWindow();
  bool StartDesk();
  void ReadMonitors();
  void AfterLayoutFollowed();
  bool InputEnds(const DeskInput& input);
  WindowFacts FactsOf(DeskWindow window) const;
  bool AdoptForeignWindow(Window window, bool blackOffPrimary);
  bool AdoptForDrawing(Window window, const XWindowAttributes& attrs);
  bool OffThePrimary(Window window, const XWindowAttributes& attrs);
  bool IsBlackWindow(Window window) const;
  void FillBlackWindows();
  XVisualInfo* ChooseOwnVisual();
  void ApplyResize(Picture& picture, int width, int height);
  bool MakeCanvas(Picture& picture);
  bool MakeCurrent(Picture& picture);
  void FreeCanvas();
  void TakeInputForFullScreen();
  void GrabInput(Window window);
  Picture* PictureOf(Window window);
  void HandleEvent(XEvent& ev);
  void NextFrame();
  void WatchPower();
  void ReadPower();
  WindowView* ViewOf(Window window);
  bool AnythingToDraw();
  void ReportFps(double fps);
  bool WindowsStillThere();
  void Teardown();

  Options opt_;
  WorkerPool& pool_;
  // --fullscreen: a window per monitor, the desk's pictures drawn in them.
  // Declared before the desk, which closes its windows through it.
  std::unique_ptr<DeskWindows> deskWindows_;
  std::unique_ptr<Desk> desk_;
  // A notice of a monitor change waits to be followed.
  bool monitorsNoticed_ = false;
  std::int64_t nextMonitorPoll_ = 0;
  // Every other target: the one picture drawn (none when the XScreenSaver
  // window is kept black).
  std::vector<std::unique_ptr<Picture>> pictures_;
  // The one XScreenSaver window with --displays primary when it lies on a
  // monitor other than the primary: black, with no session and no GL.
  struct BlackWindow {
    Window window;
    WindowView view;
  };
  std::vector<BlackWindow> blackWindows_;
  // The monitors' power as last read; DPMS read once a second where the
  // server has it (nextPowerCheck_ -1: it has not).
  DisplayPower power_;
  std::int64_t nextPowerCheck_ = -1;
  GC blackGc_ = nullptr;
  Display* dpy_ = nullptr;
  bool ownWindow_ = false;
  XVisualInfo* visual_ = nullptr;
  Colormap colormap_ = 0;
  Cursor blankCursor_ = 0;
  WindowKind kind_;
  bool doubleBuffer_ = true;
  // A foreign window is drawn through a pixmap of ours (see MakeCanvas).
  bool viaPixmap_ = false;
  Pixmap pixmap_ = 0;
  GLXPixmap glxPixmap_ = 0;
  GC copyGc_ = nullptr;
  Atom wmProtocols_ = 0;
  Atom wmDeleteWindow_ = 0;
  bool quit_ = false;
};

}  // namespace x11
}  // namespace velorin
