#include "platform/x11/saver.h"

#ifdef VELORIN_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/shell_rules.h"
#include "gl/gl_scene.h"
#include "platform/posix/tune_allocator.h"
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
  if (opt_.target == Target::FullScreen) return StartDesk() ? 0 : 1;
  if (!OpenTargetWindow()) return 1;

  // Settings are in place from the command line; now the pattern, the grid
  // and the surface, before any GL call.
  SessionStart start;
  start.settings = opt_.settings;
  start.rule = SizingRule::FullScreen;
  start.seed = ClockSeed();
  for (auto& picture : pictures_) {
    start.viewWidth = picture->width;
    start.viewHeight = picture->height;
    picture->session.Start(start);
  }

  // A context per window: the viewport and projection are each picture's own.
  for (auto& picture : pictures_) {
    picture->context = CreateSaverContext(dpy_, visual_);
    if (!picture->context || !MakeCanvas(*picture)) {
      std::fprintf(stderr, "velorin: cannot create an OpenGL context for window 0x%lx\n",
                   static_cast<unsigned long>(picture->window));
      return 1;
    }
    InitGL(picture->width, picture->height, 0);
  }

  if (ownWindow_) {
    for (auto& picture : pictures_) XMapRaised(dpy_, picture->window);
    XFlush(dpy_);
  }
  return 0;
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
bool Saver::StartDesk() {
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
  deskWindows_ = std::make_unique<DeskWindows>(dpy_, kind_, doubleBuffer_);
  desk_ = std::make_unique<Desk>(pool_, *deskWindows_);
  if (!desk_->Start(opt_.settings, ClockSeed(), FullScreenMonitors(dpy_, visual_->screen))) {
    return false;  // the shell said why
  }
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
  GrabInput(deskWindows_->XWindowOf(desk_->MainWindow()));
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

WindowFacts Saver::FactsOf(DeskWindow window) const {
  WindowFacts facts;
  facts.picture = deskWindows_->Drawn(window);
  facts.seen = deskWindows_->Seen(window);
  return facts;
}

// The primary full-screen window takes the keyboard and the pointer, so
// that every key and every motion reaches the saver (the other monitors'
// windows are ours too, so their events still come to them), and remembers
// where the cursor is.
void Saver::TakeInputForFullScreen() {
  const Window window = deskWindows_->XWindowOf(desk_->MainWindow());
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
  if (desk_) {
    XUngrabPointer(dpy_, CurrentTime);
    XUngrabKeyboard(dpy_, CurrentTime);
    // Every window and context first, then the sessions, while the display
    // is still open.
    desk_->Close();
    desk_.reset();
    deskWindows_.reset();
  }
  glXMakeCurrent(dpy_, None, nullptr);
  for (auto& picture : pictures_) {
    if (picture->context) glXDestroyContext(dpy_, picture->context);
    picture->context = nullptr;
  }
  FreeCanvas();
  if (copyGc_) XFreeGC(dpy_, copyGc_);
  if (blackGc_) XFreeGC(dpy_, blackGc_);
  if (ownWindow_) {
    XUngrabPointer(dpy_, CurrentTime);
    XUngrabKeyboard(dpy_, CurrentTime);
    for (auto& picture : pictures_) {
      if (picture->window) XDestroyWindow(dpy_, picture->window);
    }
  }
  if (blankCursor_) XFreeCursor(dpy_, blankCursor_);
  if (colormap_) XFreeColormap(dpy_, colormap_);
  if (visual_) XFree(visual_);
  XSync(dpy_, False);
  XCloseDisplay(dpy_);
  dpy_ = nullptr;
}

}  // namespace x11
}  // namespace velorin
