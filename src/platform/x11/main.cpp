// velorin: the saver on X11 with a legacy GLX context. It draws into a
// window of its own, full-screen windows (a desk: one per monitor, following
// the monitors as they come and go), the XScreenSaver window (--root) or a
// foreign window (--window-id), one frame per 30 ms tick. With --displays
// primary, the windows of the other monitors stay black. Nothing is drawn
// into a window nobody can see (unmapped or fully covered), nor at all while
// DPMS has the monitors powered down; with nothing to draw the loop sleeps
// until an X event, a signal or the next once-a-second check.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef VELORIN_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/desk.h"
#include "app/desk_rules.h"
#include "app/session.h"
#include "app/shell_rules.h"
#include "gl/gl_scene.h"
#include "platform/posix/tune_allocator.h"
#include "platform/x11/desk_windows.h"
#include "platform/x11/monitors.h"
#include "platform/x11/options.h"
#include "platform/x11/visibility.h"

#ifndef VELORIN_VERSION
#define VELORIN_VERSION "0"
#endif

namespace velorin {
namespace x11 {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr std::int64_t kTickNs = 30 * 1000 * 1000;
// How often a full-screen desk reads the monitors again on its own.
constexpr std::int64_t kMonitorPollNs = 1000 * 1000 * 1000LL;
// How often the monitors' power level is read: DPMS sends no notice of it.
constexpr std::int64_t kPowerPollNs = 1000 * 1000 * 1000LL;

// The decision takes the server's numbers as they come.
static_assert(static_cast<int>(Visibility::Unobscured) == VisibilityUnobscured, "");
static_assert(static_cast<int>(Visibility::PartiallyObscured) == VisibilityPartiallyObscured, "");
static_assert(static_cast<int>(Visibility::FullyObscured) == VisibilityFullyObscured, "");
#ifdef VELORIN_HAVE_DPMS
static_assert(kPowerOn == DPMSModeOn && kPowerStandby == DPMSModeStandby &&
                  kPowerSuspend == DPMSModeSuspend && kPowerOff == DPMSModeOff,
              "");
#endif

// ---- signals: the handler only wakes the loop through a pipe ----

int g_wakePipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;

void OnSignal(int) {
  g_signalled = 1;
  const int saved = errno;
  const char byte = 1;
  ssize_t ignored = write(g_wakePipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

bool InstallSignalHandlers() {
  if (pipe(g_wakePipe) != 0) return false;
  for (int fd : g_wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  return true;
}

// ---- X errors: a foreign window may vanish at any moment, and the errors
// that follow must end the saver cleanly rather than abort it ----

int g_xErrors = 0;

int OnXError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

int OnXIOError(Display*) {
  std::fprintf(stderr, "velorin: lost the connection to the X server\n");
  _exit(1);
}

std::int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The desk's rules count in milliseconds of the same clock.
constexpr std::int64_t kNsPerMs = 1000 * 1000;
std::int64_t NowMs() { return NowNs() / kNsPerMs; }
std::int64_t MsToNs(std::int64_t ms) { return ms < 0 ? -1 : ms * kNsPerMs; }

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

bool Saver::OpenTargetWindow() {
  switch (opt_.target) {
    case Target::OwnWindow:
      return CreateOwnWindow();
    case Target::FullScreen:
      return false;  // a desk, see StartDesk
    case Target::Root: {
      Window target = DefaultRootWindow(dpy_);
      if (const char* env = std::getenv("XSCREENSAVER_WINDOW")) {
        unsigned long id = 0;
        if (!ParseWindowId(env, id)) {
          std::fprintf(stderr, "velorin: XSCREENSAVER_WINDOW is not a window id: '%s'\n", env);
          return false;
        }
        target = id;
      }
      // XScreenSaver runs one hack per monitor, each in a window of its own.
      return AdoptForeignWindow(target, opt_.settings.Displays == kPrimaryDisplayOnly);
    }
    case Target::WindowId:
      // A preview shows the field whatever the monitor.
      return AdoptForeignWindow(opt_.windowId, false);
  }
  return false;
}

// A double-buffered true-colour visual at the screen's own depth, so that a
// compositor does not treat the zero alpha of the clear colour as see-through.
XVisualInfo* Saver::ChooseOwnVisual() {
  const int screen = DefaultScreen(dpy_);
  const int attribs[] = {GLX_X_RENDERABLE, True,          GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                         GLX_RENDER_TYPE,  GLX_RGBA_BIT,  GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                         GLX_RED_SIZE,     8,             GLX_GREEN_SIZE,    8,
                         GLX_BLUE_SIZE,    8,             GLX_DOUBLEBUFFER,  True,
                         None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(dpy_, screen, attribs, &count);
  XVisualInfo* chosen = nullptr;
  for (int k = 0; configs && k < count; ++k) {
    XVisualInfo* vi = glXGetVisualFromFBConfig(dpy_, configs[k]);
    if (!vi) continue;
    if (vi->depth == DefaultDepth(dpy_, screen)) {
      if (chosen) XFree(chosen);
      chosen = vi;
      break;
    }
    if (!chosen) {
      chosen = vi;
    } else {
      XFree(vi);
    }
  }
  if (configs) XFree(configs);
  if (!chosen) {
    int legacy[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                    GLX_BLUE_SIZE, 8, None};
    chosen = glXChooseVisual(dpy_, screen, legacy);
  }
  return chosen;
}

// The visual and colormap every window of our own is made with.
bool Saver::ChooseOwnWindowKind() {
  const int screen = DefaultScreen(dpy_);
  visual_ = ChooseOwnVisual();
  if (!visual_) {
    std::fprintf(stderr, "velorin: no double-buffered OpenGL visual on this display\n");
    return false;
  }
  int glDouble = 0;
  glXGetConfig(dpy_, visual_, GLX_DOUBLEBUFFER, &glDouble);
  doubleBuffer_ = glDouble != 0;
  colormap_ = XCreateColormap(dpy_, RootWindow(dpy_, screen), visual_->visual, AllocNone);
  wmProtocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  ownWindow_ = true;
  kind_.visual = visual_;
  kind_.colormap = colormap_;
  kind_.wmDeleteWindow = wmDeleteWindow_;
  return true;
}

// A window of its own, placed by the window manager.
bool Saver::CreateOwnWindow() {
  if (!ChooseOwnWindowKind()) return false;
  auto picture = std::make_unique<Picture>(pool_);
  picture->width = kDefaultWidth;
  picture->height = kDefaultHeight;
  picture->window = CreateSaverWindow(dpy_, kind_, {0, 0, kDefaultWidth, kDefaultHeight, true});
  // Drawn once the window manager has mapped it.
  picture->view.mapped = false;
  pictures_.push_back(std::move(picture));
  return true;
}

bool Saver::AdoptForeignWindow(Window window, bool blackOffPrimary) {
  XWindowAttributes attrs;
  g_xErrors = 0;
  if (!XGetWindowAttributes(dpy_, window, &attrs) || g_xErrors != 0) {
    std::fprintf(stderr, "velorin: there is no window 0x%lx on this display\n",
                 static_cast<unsigned long>(window));
    return false;
  }
  ownWindow_ = false;
  if (blackOffPrimary && OffThePrimary(window, attrs)) {
    // Black needs no GL, so the window's visual does not matter.
    blackWindows_.push_back({window, {}});
  } else if (!AdoptForDrawing(window, attrs)) {
    return false;
  }
  // Our own selection on someone else's window: resizes, destruction, and
  // whether it is mapped and how far it is covered.
  XSelectInput(dpy_, window, StructureNotifyMask | VisibilityChangeMask);
  XSync(dpy_, False);
  // Read again once the selection holds, so that no map or unmap slips in
  // between; a window covered already at the start reports nothing until
  // its visibility next changes, and is drawn until then.
  if (g_xErrors != 0 || !XGetWindowAttributes(dpy_, window, &attrs) || g_xErrors != 0) {
    std::fprintf(stderr, "velorin: window 0x%lx went away\n", static_cast<unsigned long>(window));
    return false;
  }
  WindowView view;
  view.mapped = attrs.map_state != IsUnmapped;
  if (!pictures_.empty()) pictures_.back()->view = view;
  if (!blackWindows_.empty()) blackWindows_.back().view = view;
  return true;
}

// The window's place in root coordinates against the monitors, as the
// full-screen saver would find them.
bool Saver::OffThePrimary(Window window, const XWindowAttributes& attrs) {
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(dpy_, window, attrs.root, 0, 0, &x, &y, &child)) return false;
  return LiesOffThePrimary({x, y, attrs.width, attrs.height, false},
                           FullScreenMonitors(dpy_, XScreenNumberOfScreen(attrs.screen)));
}

bool Saver::AdoptForDrawing(Window window, const XWindowAttributes& attrs) {
  // Draw with the window's own visual, so that the frames copy into it
  // pixel for pixel.
  XVisualInfo templ = {};
  templ.visualid = XVisualIDFromVisual(attrs.visual);
  templ.screen = XScreenNumberOfScreen(attrs.screen);
  int count = 0;
  visual_ = XGetVisualInfo(dpy_, VisualIDMask | VisualScreenMask, &templ, &count);
  int usesGl = 0;
  if (!visual_ || glXGetConfig(dpy_, visual_, GLX_USE_GL, &usesGl) != 0 || !usesGl) {
    std::fprintf(stderr, "velorin: window 0x%lx has a visual without OpenGL (visual 0x%lx)\n",
                 static_cast<unsigned long>(window), static_cast<unsigned long>(templ.visualid));
    return false;
  }
  auto picture = std::make_unique<Picture>(pool_);
  picture->window = window;
  // Another client may destroy this window at any moment, also in the
  // middle of a frame. Mesa's software path (as in Debian 12) then takes
  // the size of the vanished window from uninitialised memory, and the heap
  // can be corrupted. So GL draws into a pixmap of ours, which nobody else
  // can take away, and each frame is copied into the window: a copy into a
  // window that has gone is only an X error.
  viaPixmap_ = true;
  picture->width = attrs.width;
  picture->height = attrs.height;
  pictures_.push_back(std::move(picture));
  return true;
}

// A new size rebuilds the grid for it with the same pattern; the running
// animation carries on, so the colours keep flowing without a jump.
void Saver::ApplyResize(Picture& picture, int width, int height) {
  picture.width = width;
  picture.height = height;
  if (viaPixmap_) {
    FreeCanvas();
    if (!MakeCanvas(picture)) quit_ = true;
  }
  Reshape(picture.session, width, height, 0);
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

// Makes the context current on what GL draws into: the window itself, or a
// pixmap of the window's visual and size.
bool Saver::MakeCanvas(Picture& picture) {
  if (!viaPixmap_) {
    if (!glXMakeCurrent(dpy_, picture.window, picture.context)) return false;
    if (!doubleBuffer_) glDrawBuffer(GL_FRONT);
    return true;
  }
  const Window root = RootWindow(dpy_, visual_->screen);
  pixmap_ = XCreatePixmap(dpy_, root, static_cast<unsigned>(picture.width),
                          static_cast<unsigned>(picture.height),
                          static_cast<unsigned>(visual_->depth));
  glxPixmap_ = glXCreateGLXPixmap(dpy_, visual_, pixmap_);
  if (!copyGc_) {
    XGCValues values = {};
    values.graphics_exposures = False;
    copyGc_ = XCreateGC(dpy_, pixmap_, GCGraphicsExposures, &values);
  }
  if (!glxPixmap_ || !glXMakeCurrent(dpy_, glxPixmap_, picture.context)) return false;
  // A pixmap has only a front buffer, whatever the visual offers.
  glDrawBuffer(GL_FRONT);
  glReadBuffer(GL_FRONT);
  return true;
}

// Several pictures take turns on the one thread; a single one stays current.
bool Saver::MakeCurrent(Picture& picture) {
  if (glXGetCurrentContext() == picture.context) return true;
  return glXMakeCurrent(dpy_, picture.window, picture.context);
}

void Saver::FreeCanvas() {
  if (!glxPixmap_ && !pixmap_) return;
  glXMakeCurrent(dpy_, None, nullptr);
  if (glxPixmap_) glXDestroyGLXPixmap(dpy_, glxPixmap_);
  if (pixmap_) XFreePixmap(dpy_, pixmap_);
  glxPixmap_ = 0;
  pixmap_ = 0;
}

Picture* Saver::PictureOf(Window window) {
  for (auto& picture : pictures_) {
    if (picture->window == window) return picture.get();
  }
  return nullptr;
}

// The state of a window outside a desk: a picture's or a black one's.
WindowView* Saver::ViewOf(Window window) {
  if (Picture* picture = PictureOf(window)) return &picture->view;
  for (BlackWindow& black : blackWindows_) {
    if (black.window == window) return &black.view;
  }
  return nullptr;
}

// Whether a frame now would show anywhere: the monitors are lit and some
// window with something to draw in it can be seen.
bool Saver::AnythingToDraw() {
  const bool lit = power_.Lit(NowMs());
  if (desk_) return desk_->AnythingToDraw(lit, [this](DeskWindow w) { return FactsOf(w); });
  for (const auto& picture : pictures_) {
    if (DrawsThisTick(lit, {true, WindowSeen(picture->view), false})) return true;
  }
  for (const BlackWindow& black : blackWindows_) {
    if (DrawsThisTick(lit, {true, WindowSeen(black.view), false})) return true;
  }
  return false;
}

void Saver::HandleEvent(XEvent& ev) {
  switch (ev.type) {
    case ConfigureNotify:
      // Only the last size before the next frame counts.
      if (Picture* picture = PictureOf(ev.xconfigure.window)) {
        picture->pendingWidth = ev.xconfigure.width;
        picture->pendingHeight = ev.xconfigure.height;
      }
      break;
    case DestroyNotify:
      // Another client destroyed a window of ours (those the desk closes
      // are no longer ours by the time their notice comes).
      if (Picture* picture = PictureOf(ev.xdestroywindow.window)) {
        picture->window = 0;
        quit_ = true;
      } else if (IsBlackWindow(ev.xdestroywindow.window) ||
                 (deskWindows_ && deskWindows_->Owns(ev.xdestroywindow.window))) {
        quit_ = true;
      }
      break;
    case ClientMessage:
      if (ev.xclient.message_type == wmProtocols_ &&
          static_cast<Atom>(ev.xclient.data.l[0]) == wmDeleteWindow_) {
        quit_ = true;
      }
      break;
    case MapNotify:
    case UnmapNotify: {
      // Only the window's own map state: one that is mapped under an
      // unmapped parent is drawn all the same.
      const Window window = ev.type == MapNotify ? ev.xmap.window : ev.xunmap.window;
      const bool mapped = ev.type == MapNotify;
      if (WindowView* view = ViewOf(window)) {
        view->mapped = mapped;
      } else if (deskWindows_) {
        deskWindows_->NoteMapped(window, mapped);
      }
      break;
    }
    case VisibilityNotify: {
      const auto visibility = static_cast<Visibility>(ev.xvisibility.state);
      if (WindowView* view = ViewOf(ev.xvisibility.window)) {
        view->visibility = visibility;
      } else if (deskWindows_) {
        deskWindows_->NoteVisibility(ev.xvisibility.window, visibility);
      }
      break;
    }
    case KeyPress:
      if (desk_ && InputEnds({InputKind::Key, {ev.xkey.x_root, ev.xkey.y_root}})) quit_ = true;
      break;
    case ButtonPress:
      if (desk_ && InputEnds({InputKind::Button, {ev.xbutton.x_root, ev.xbutton.y_root}})) {
        quit_ = true;
      }
      break;
    case MotionNotify:
      if (desk_) {
        // The event carries the cursor's screen position at the time of the
        // motion, whichever monitor's window reports it; comparing event
        // with event keeps the rule exact even when several motions wait in
        // the queue.
        if (InputEnds({InputKind::Pointer, {ev.xmotion.x_root, ev.xmotion.y_root}})) quit_ = true;
      }
      break;
    default:
      if (desk_ && IsMonitorChange(dpy_, ev)) monitorsNoticed_ = true;
      break;
  }
}

// Every picture's frame first, then every swap, so that the monitors show
// their new frames together. A window nobody can see is skipped: its
// picture stands still (its animation with it) until it shows again.
void Saver::NextFrame() {
  if (desk_) {
    desk_->Tick(
        power_.Lit(NowMs()), [this](DeskWindow w) { return FactsOf(w); },
        [this](DeskWindow w, SaverSession& session) { return deskWindows_->Draw(w, session); },
        [this](DeskWindow w) { deskWindows_->Show(w); });
    return;
  }
  for (auto& picture : pictures_) {
    Picture& p = *picture;
    if (!WindowSeen(p.view)) continue;
    if (!viaPixmap_ && !MakeCurrent(p)) {
      quit_ = true;
      return;
    }
    if (p.pendingWidth > 0 && p.pendingHeight > 0) {
      if (p.pendingWidth != p.width || p.pendingHeight != p.height) {
        ApplyResize(p, p.pendingWidth, p.pendingHeight);
      }
      p.pendingWidth = p.pendingHeight = 0;
    }
    DrawFrame(p.session);
  }
  for (auto& picture : pictures_) {
    const Picture& p = *picture;
    if (!WindowSeen(p.view)) continue;
    if (viaPixmap_) {
      glFinish();
      XCopyArea(dpy_, pixmap_, p.window, copyGc_, 0, 0, static_cast<unsigned>(p.width),
                static_cast<unsigned>(p.height), 0, 0);
      XFlush(dpy_);
    } else if (doubleBuffer_) {
      glXSwapBuffers(dpy_, p.window);
    } else {
      MakeCurrent(*picture);
      glFinish();
    }
  }
  FillBlackWindows();
}

bool Saver::IsBlackWindow(Window window) const {
  for (const BlackWindow& black : blackWindows_) {
    if (black.window == window) return true;
  }
  return false;
}

// Every tick rather than on exposure: a foreign window's background need not
// be black, and its owner may paint it (a fade) at any time. (The desk's own
// black windows have a black background nobody else paints on.)
void Saver::FillBlackWindows() {
  if (blackWindows_.empty()) return;
  if (!blackGc_) {
    XGCValues values = {};
    values.foreground = BlackPixel(dpy_, DefaultScreen(dpy_));
    values.graphics_exposures = False;
    blackGc_ = XCreateGC(dpy_, blackWindows_.front().window, GCForeground | GCGraphicsExposures, &values);
  }
  // The largest size the protocol carries: clipped to the window, whatever
  // its size is by now.
  for (const BlackWindow& black : blackWindows_) {
    if (WindowSeen(black.view)) XFillRectangle(dpy_, black.window, blackGc_, 0, 0, 0xFFFF, 0xFFFF);
  }
}

// One picture's line: display k (from 0) of count, numbered among all the
// displays; a single display's line carries no number.
void PrintFpsLine(double fps, const SaverSession& session, const DeskRect& r, std::size_t k,
                  std::size_t count) {
  std::fprintf(stderr, "velorin: %.1f fps, fractal %d, grid %dx%d, view %dx%d", fps,
               session.Settings().Algoritm, session.State().GridRows, session.State().GridCols,
               r.width, r.height);
  if (count > 1) {
    std::fprintf(stderr, ", display %zu of %zu at +%d+%d%s", k + 1, count, r.x, r.y,
                 k == 0 ? " (primary)" : "");
  }
  std::fputc('\n', stderr);
}

// One line per picture drawn, numbered among all the displays (the black
// ones count too).
void Saver::ReportFps(double fps) {
  if (desk_) {
    for (std::size_t k = 0; k < desk_->Monitors(); ++k) {
      const SaverSession* session = desk_->SessionOf(k);
      if (session && deskWindows_->Drawn(desk_->WindowOf(k))) {
        PrintFpsLine(fps, *session, desk_->RectOf(k), k, desk_->Monitors());
      }
    }
  } else {
    const std::size_t count = pictures_.size() + blackWindows_.size();
    for (std::size_t k = 0; k < pictures_.size(); ++k) {
      const Picture& p = *pictures_[k];
      PrintFpsLine(fps, p.session, {p.x, p.y, p.width, p.height, k == 0}, k, count);
    }
  }
  std::fflush(stderr);
}

bool Saver::WindowsStillThere() {
  std::vector<Window> windows;
  for (const BlackWindow& black : blackWindows_) windows.push_back(black.window);
  for (const auto& picture : pictures_) windows.push_back(picture->window);
  if (deskWindows_) {
    for (Window window : deskWindows_->XWindows()) windows.push_back(window);
  }
  for (Window window : windows) {
    XWindowAttributes attrs;
    g_xErrors = 0;
    const Status ok = XGetWindowAttributes(dpy_, window, &attrs);
    if (!ok || g_xErrors != 0) return false;
  }
  return true;
}

void Saver::Run() {
  const int xfd = ConnectionNumber(dpy_);
  std::int64_t nextTick = NowNs();
  std::int64_t fpsStart = -1;  // set at the end of the first frame
  int fpsFrames = 0;

  while (!quit_ && !g_signalled) {
    while (!quit_ && XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      HandleEvent(ev);
    }
    if (quit_ || g_signalled) break;
    if (g_xErrors != 0 && !WindowsStillThere()) {
      // Nothing is drawn into a window that has gone; the others go down
      // with the saver.
      break;
    }

    std::int64_t now = NowNs();
    if (nextPowerCheck_ >= 0 && now >= nextPowerCheck_) {
      ReadPower();
      nextPowerCheck_ = now + kPowerPollNs;
    }
    const std::int64_t settleRead = desk_ ? MsToNs(desk_->NextMonitorsRead()) : -1;
    if (desk_ && (monitorsNoticed_ || now >= nextMonitorPoll_ ||
                  (settleRead >= 0 && now >= settleRead))) {
      // Besides RandR's notices, a read about once a second: some servers
      // announce no change of their monitors at all (Xvfb, for one, sends
      // nothing for a monitor set or deleted by hand).
      monitorsNoticed_ = false;
      nextMonitorPoll_ = now + kMonitorPollNs;
      ReadMonitors();
      now = NowNs();
    }
    const bool drawing = AnythingToDraw();
    if (!drawing) {
      // The rate counts frames drawn without a pause in between.
      fpsStart = -1;
      fpsFrames = 0;
    }
    if (drawing && now >= nextTick) {
      NextFrame();
      // One frame per tick; a late frame moves the next tick but missed
      // ticks are not made up.
      nextTick += kTickNs;
      now = NowNs();
      if (nextTick < now) nextTick = now;
      if (fpsStart < 0) {
        fpsStart = now;
      } else {
        ++fpsFrames;
      }
      if (opt_.fps && now - fpsStart >= 1000 * 1000 * 1000LL) {
        const double seconds = static_cast<double>(now - fpsStart) / 1e9;
        ReportFps(fpsFrames / seconds);
        fpsStart = now;
        fpsFrames = 0;
      }
      continue;  // look at events again before sleeping
    }

    // Sleep until the next tick (with nothing to draw, the next check that
    // runs on its own, if any), an X event or a signal. A tick missed while
    // nothing was drawn is not made up: the first frame comes at once.
    XFlush(dpy_);
    if (XPending(dpy_) > 0) continue;
    const std::int64_t wake = NextWake(
        drawing, nextTick,
        {nextPowerCheck_, desk_ ? nextMonitorPoll_ : -1,
         desk_ ? MsToNs(desk_->NextMonitorsRead()) : -1, MsToNs(power_.NextChange(NowMs()))});
    const std::int64_t wait = wake < 0 ? 0 : (wake > now ? wake - now : 0);
    timespec timeout = {static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    pollfd fds[2] = {{xfd, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
    ppoll(fds, 2, wake < 0 ? nullptr : &timeout, nullptr);
    if (fds[1].revents & POLLIN) {
      char drain[16];
      while (read(g_wakePipe[0], drain, sizeof drain) > 0) {
      }
    }
  }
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

}  // namespace
}  // namespace x11
}  // namespace velorin

int main(int argc, char** argv) {
  using namespace velorin;
  using namespace velorin::x11;
  std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseOptions(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "velorin: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("velorin %s\n", VELORIN_VERSION);
    return 0;
  }

  TuneAllocator();
  if (!InstallSignalHandlers()) {
    std::fprintf(stderr, "velorin: cannot set up signal handling\n");
    return 1;
  }
  // The process's worker threads; the sessions borrow them, one at a time.
  WorkerPool pool(PoolThreads(parsed.options.threads));
  Saver saver(parsed.options, pool);
  const int status = saver.Start();
  if (status != 0) return status;
  saver.Run();
  return 0;
}
