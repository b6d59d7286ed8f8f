#include "platform/x11/saver.h"

#ifdef VELORIN_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/shell_rules.h"
#include "platform/posix/tune_allocator.h"
#include "platform/x11/foreign_window.h"
#include "platform/x11/monitors.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace x11 {

#ifdef VELORIN_HAVE_DPMS
static_assert(kPowerOn == DPMSModeOn && kPowerStandby == DPMSModeStandby &&
                  kPowerSuspend == DPMSModeSuspend && kPowerOff == DPMSModeOff,
              "");
#endif

int Saver::Start() {
  dpy_ = XOpenDisplay(nullptr);
  if (!dpy_) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "velorin: cannot open display '%s'\n", name ? name : "");
    return 1;
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(dpy_, &errorBase, &eventBase)) {
    std::fprintf(stderr, "velorin: the X server has no GLX extension\n");
    return 1;
  }
  WatchPower();
  fullScreen_ = opt_.target == Target::FullScreen;
  bool started = false;
  switch (opt_.target) {
    case Target::OwnWindow:
      started = StartOwnWindow();
      break;
    case Target::FullScreen:
      started = StartFullScreen();
      break;
    case Target::Root:
    case Target::WindowId:
      started = StartForeignWindow();
      break;
  }
  return started ? 0 : 1;
}

// The visual and colormap every window of our own is made with.
bool Saver::ChooseOwnWindowKind() {
  visual_ = ChooseOwnVisual(dpy_);
  if (!visual_) {
    std::fprintf(stderr, "velorin: no double-buffered OpenGL visual on this display\n");
    return false;
  }
  int glDouble = 0;
  glXGetConfig(dpy_, visual_, GLX_DOUBLEBUFFER, &glDouble);
  doubleBuffer_ = glDouble != 0;
  colormap_ = XCreateColormap(dpy_, RootWindow(dpy_, visual_->screen), visual_->visual, AllocNone);
  wmProtocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  kind_.visual = visual_;
  kind_.colormap = colormap_;
  kind_.wmDeleteWindow = wmDeleteWindow_;
  return true;
}

// The settings are in place from the command line; the desk starts each
// picture's pattern, grid and surface before its window's GL.
bool Saver::StartDesk(const std::vector<DeskRect>& monitors) {
  desk_ = std::make_unique<Desk>(pool_, *shell_);
  return desk_->Start(opt_.settings, ClockSeed(), monitors);  // on failure the shell said why
}

// A desk of one window of its own, placed by the window manager.
bool Saver::StartOwnWindow() {
  if (!ChooseOwnWindowKind()) return false;
  shell_ = std::make_unique<DeskWindows>(dpy_, kind_, doubleBuffer_);
  return StartDesk({{0, 0, kDefaultWidth, kDefaultHeight, true}});
}

// A desk of another client's window.
bool Saver::StartForeignWindow() {
  Window target = opt_.windowId;
  // A preview shows the field whatever the monitor; XScreenSaver runs one
  // hack per monitor, each in a window of its own.
  bool blackOffPrimary = false;
  if (opt_.target == Target::Root) {
    target = DefaultRootWindow(dpy_);
    if (const char* env = std::getenv("XSCREENSAVER_WINDOW")) {
      unsigned long id = 0;
      if (!ParseWindowId(env, id)) {
        std::fprintf(stderr, "velorin: XSCREENSAVER_WINDOW is not a window id: '%s'\n", env);
        return false;
      }
      target = id;
    }
    blackOffPrimary = opt_.settings.Displays == kPrimaryDisplayOnly;
  }
  DeskRect monitor;
  std::unique_ptr<ForeignWindow> window = ForeignWindow::Adopt(dpy_, target, blackOffPrimary, monitor);
  if (!window) return false;
  shell_ = std::move(window);
  return StartDesk({monitor});
}

void Saver::WatchPower() {
#ifdef VELORIN_HAVE_DPMS
  int eventBase = 0, errorBase = 0;
  if (!DPMSQueryExtension(dpy_, &eventBase, &errorBase)) return;
  ReadPower();
  nextPowerCheck_ = NowNs() + kPowerPollNs;
#endif
}

void Saver::ReadPower() {
#ifdef VELORIN_HAVE_DPMS
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  DpmsReading reading;
  if (DPMSInfo(dpy_, &level, &enabled)) reading = {true, enabled != False, static_cast<int>(level)};
  power_.Notice(DisplaySource::Dpms, DisplayLit(reading) ? DisplayState::On : DisplayState::Off);
#endif
}

// A picture per monitor through the desk, each monitor's window mapped as it
// is made; then the primary's window takes the input.
bool Saver::StartFullScreen() {
  if (!ChooseOwnWindowKind()) return false;
  static const char kEmpty[1] = {0};
  const Window root = RootWindow(dpy_, visual_->screen);
  Pixmap bits = XCreateBitmapFromData(dpy_, root, kEmpty, 1, 1);
  XColor black = {};
  blankCursor_ = XCreatePixmapCursor(dpy_, bits, bits, &black, &black, 0, 0);
  XFreePixmap(dpy_, bits);
  kind_.cursor = blankCursor_;
  kind_.fullScreen = true;

  // Noticed before the monitors are read, so that no change slips between.
  WatchMonitorChanges(dpy_, visual_->screen);
  shell_ = std::make_unique<DeskWindows>(dpy_, kind_, doubleBuffer_);
  if (!StartDesk(FullScreenMonitors(dpy_, visual_->screen))) return false;
  TakeInputForFullScreen();
  nextMonitorPoll_ = NowNs() + kMonitorPollNs;
  return true;
}

// A reading of the monitors: the desk follows a new layout once it has held
// for the settle time, so one reconfiguration's passing layouts do not each
// remake the windows. A change never ends the saver.
void Saver::ReadMonitors() {
  const std::size_t followed = desk_->LayoutsFollowed();
  desk_->MonitorsRead(FullScreenMonitors(dpy_, visual_->screen), NowMs());
  if (desk_->LayoutsFollowed() != followed) AfterLayoutFollowed();
}

// The primary's window is never closed, but it may have moved: it takes the
// input again (the desk read the cursor reference anew).
void Saver::AfterLayoutFollowed() {
  ReleaseFreedMemory();
  GrabInput(shell_->XWindowOf(desk_->MainWindow()));
  XSync(dpy_, False);
}

// The desk's rule decides; a would-be jump makes it read the monitors first.
bool Saver::InputEnds(const DeskInput& input) {
  const std::size_t followed = desk_->LayoutsFollowed();
  const bool ends = desk_->InputEnds(
      input, [this] { return FullScreenMonitors(dpy_, visual_->screen); }, NowMs());
  if (desk_->LayoutsFollowed() != followed) AfterLayoutFollowed();
  return ends;
}

// The primary full-screen window takes the keyboard and the pointer, so
// that every key and every motion reaches the saver (the other monitors'
// windows are ours too, so their events still come to them), and remembers
// where the cursor is.
void Saver::TakeInputForFullScreen() {
  const Window window = shell_->XWindowOf(desk_->MainWindow());
  const std::int64_t deadline = NowNs() + 2000 * 1000 * 1000LL;
  XEvent ev;
  bool mapped = false;
  while (!mapped && NowNs() < deadline) {
    if (XCheckTypedWindowEvent(dpy_, window, MapNotify, &ev)) {
      mapped = true;
      break;
    }
    pollfd pfd = {ConnectionNumber(dpy_), POLLIN, 0};
    poll(&pfd, 1, 20);
  }
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (XGrabKeyboard(dpy_, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        GrabSuccess) {
      break;
    }
    usleep(25 * 1000);
  }
  GrabInput(window);
  // Monitors that changed while the windows were being made wait to hold
  // like any other change.
  ReadMonitors();
}

void Saver::GrabInput(Window window) {
  if (!window) return;
  XGrabKeyboard(dpy_, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  XGrabPointer(dpy_, window, True, PointerMotionMask | ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
               blankCursor_, CurrentTime);
  XSetInputFocus(dpy_, window, RevertToParent, CurrentTime);
}

void Saver::Teardown() {
  if (!dpy_) return;
  if (fullScreen_) {
    XUngrabPointer(dpy_, CurrentTime);
    XUngrabKeyboard(dpy_, CurrentTime);
  }
  // Every window and context first, then the sessions, while the display
  // is still open; then what the windows were made with.
  if (desk_) desk_->Close();
  desk_.reset();
  shell_.reset();
  glXMakeCurrent(dpy_, None, nullptr);
  if (blankCursor_) XFreeCursor(dpy_, blankCursor_);
  if (colormap_) XFreeColormap(dpy_, colormap_);
  if (visual_) XFree(visual_);
  XSync(dpy_, False);
  XCloseDisplay(dpy_);
  dpy_ = nullptr;
}

}  // namespace x11
}  // namespace velorin
