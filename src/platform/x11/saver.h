// The X11 saver: a desk in every mode, one frame per 30 ms tick. The desk
// is of the monitors with --fullscreen (a window per monitor, following the
// monitors as they come and go), or of one picture: the window of its own,
// the XScreenSaver window (--root) or a foreign window (--window-id). With
// --displays primary, the windows of the other monitors stay black. Nothing
// is drawn into a window nobody can see (unmapped or fully covered), nor at
// all while DPMS has the monitors powered down; with nothing to draw the
// loop sleeps until an X event, a signal or the next once-a-second check.
// Its parts by role: saver.cpp (start, the desk and its input, the end),
// desk_windows.cpp (the saver's own windows), foreign_window.cpp (another
// client's window), events.cpp (what the server reports), loop.cpp (the
// clock and the frames).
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
#include "platform/x11/desk_shell.h"
#include "platform/x11/desk_windows.h"
#include "platform/x11/options.h"
#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
// How often a full-screen desk reads the monitors again on its own.
constexpr std::int64_t kMonitorPollNs = 1000 * 1000 * 1000LL;
// How often the monitors' power level is read: DPMS sends no notice of it.
constexpr std::int64_t kPowerPollNs = 1000 * 1000 * 1000LL;

class Saver {
 public:
  Saver(const Options& options, WorkerPool& pool) : opt_(options), pool_(pool) {}
  ~Saver() { Teardown(); }

  // Returns the exit status on failure, 0 when ready to run.
  int Start();
  void Run();

 private:
  bool StartOwnWindow();
  bool StartForeignWindow();
  bool StartFullScreen();
  bool ChooseOwnWindowKind();
  bool StartDesk(const std::vector<DeskRect>& monitors);
  void ReadMonitors();
  void AfterLayoutFollowed();
  bool InputEnds(const DeskInput& input);
  void TakeInputForFullScreen();
  void GrabInput(Window window);
  void HandleEvent(XEvent& ev);
  void FollowResize();
  void NextFrame();
  void WatchPower();
  void ReadPower();
  bool AnythingToDraw();
  void ReportFps(double fps);
  bool WindowsStillThere();
  void Teardown();

  Options opt_;
  WorkerPool& pool_;
  // A full-screen desk: input ends the saver, and the desk follows the
  // monitors.
  bool fullScreen_ = false;
  // The windows the desk draws into; the desk closes them through it, and
  // Teardown closes the desk first.
  std::unique_ptr<XDeskShell> shell_;
  std::unique_ptr<Desk> desk_;
  // A notice of a monitor change waits to be followed.
  bool monitorsNoticed_ = false;
  std::int64_t nextMonitorPoll_ = 0;
  // A desk of one window: the window's last size reported, followed before
  // the next frame (0: none waits).
  int pendingWidth_ = 0;
  int pendingHeight_ = 0;
  // The monitors' power as last read; DPMS read once a second where the
  // server has it (nextPowerCheck_ -1: it has not).
  DisplayPower power_;
  std::int64_t nextPowerCheck_ = -1;
  Display* dpy_ = nullptr;
  XVisualInfo* visual_ = nullptr;
  Colormap colormap_ = 0;
  Cursor blankCursor_ = 0;
  WindowKind kind_;
  bool doubleBuffer_ = true;
  Atom wmProtocols_ = 0;
  Atom wmDeleteWindow_ = 0;
  bool quit_ = false;
};

}  // namespace x11
}  // namespace velorin
