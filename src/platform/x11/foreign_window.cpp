#include "platform/x11/foreign_window.h"

#include <GL/gl.h>

#include <cstdio>

#include "gl/gl_scene.h"
#include "platform/x11/desk_windows.h"
#include "platform/x11/monitor_layout.h"
#include "platform/x11/monitors.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace x11 {

namespace {

// The desk's one window.
constexpr DeskWindow kTheWindow = 1;

// The window's place in root coordinates against the monitors, as the
// full-screen saver would find them.
bool OffThePrimary(Display* dpy, Window window, const XWindowAttributes& attrs) {
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(dpy, window, attrs.root, 0, 0, &x, &y, &child)) return false;
  return LiesOffThePrimary({x, y, attrs.width, attrs.height, false},
                           FullScreenMonitors(dpy, XScreenNumberOfScreen(attrs.screen)));
}

// The window's own visual, so that the frames copy into it pixel for pixel.
XVisualInfo* GlVisualOf(Display* dpy, Window window, const XWindowAttributes& attrs) {
  XVisualInfo templ = {};
  templ.visualid = XVisualIDFromVisual(attrs.visual);
  templ.screen = XScreenNumberOfScreen(attrs.screen);
  int count = 0;
  XVisualInfo* visual = XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &templ, &count);
  int usesGl = 0;
  if (!visual || glXGetConfig(dpy, visual, GLX_USE_GL, &usesGl) != 0 || !usesGl) {
    std::fprintf(stderr, "velorin: window 0x%lx has a visual without OpenGL (visual 0x%lx)\n",
                 static_cast<unsigned long>(window), static_cast<unsigned long>(templ.visualid));
    if (visual) XFree(visual);
    return nullptr;
  }
  return visual;
}

}  // namespace

std::unique_ptr<ForeignWindow> ForeignWindow::Adopt(Display* dpy, Window window,
                                                    bool blackOffPrimary, DeskRect& monitor) {
  XWindowAttributes attrs;
  g_xErrors = 0;
  if (!XGetWindowAttributes(dpy, window, &attrs) || g_xErrors != 0) {
    std::fprintf(stderr, "velorin: there is no window 0x%lx on this display\n",
                 static_cast<unsigned long>(window));
    return nullptr;
  }
  // Black needs no GL, so the window's visual does not matter.
  const bool black = blackOffPrimary && OffThePrimary(dpy, window, attrs);
  XVisualInfo* visual = nullptr;
  if (!black) {
    visual = GlVisualOf(dpy, window, attrs);
    if (!visual) return nullptr;
  }
  std::unique_ptr<ForeignWindow> adopted(new ForeignWindow(dpy, window, visual));
  // Our own selection on someone else's window: resizes, destruction, and
  // whether it is mapped and how far it is covered.
  XSelectInput(dpy, window, StructureNotifyMask | VisibilityChangeMask);
  XSync(dpy, False);
  // Read again once the selection holds, so that no map or unmap slips in
  // between; a window covered already at the start reports nothing until
  // its visibility next changes, and is drawn until then.
  if (g_xErrors != 0 || !XGetWindowAttributes(dpy, window, &attrs) || g_xErrors != 0) {
    std::fprintf(stderr, "velorin: window 0x%lx went away\n", static_cast<unsigned long>(window));
    return nullptr;
  }
  adopted->view_.mapped = attrs.map_state != IsUnmapped;
  monitor = {0, 0, attrs.width, attrs.height, !black};
  return adopted;
}

ForeignWindow::~ForeignWindow() {
  CloseWindow(kTheWindow);
  if (visual_) XFree(visual_);
}

DeskWindow ForeignWindow::OpenWindow(const DeskRect& rect, SaverSession* session, bool) {
  if (open_) return 0;
  if (session) {
    // Another client may destroy this window at any moment, also in the
    // middle of a frame. Mesa's software path (as in Debian 12) then takes
    // the size of the vanished window from uninitialised memory, and the
    // heap can be corrupted. So GL draws into a pixmap of ours, which
    // nobody else can take away, and each frame is copied into the window:
    // a copy into a window that has gone is only an X error.
    context_ = visual_ ? CreateSaverContext(dpy_, visual_) : nullptr;
    if (!context_ || !MakeCanvas(rect.width, rect.height)) {
      std::fprintf(stderr, "velorin: cannot create an OpenGL context for window 0x%lx\n",
                   static_cast<unsigned long>(window_));
      CloseWindow(kTheWindow);
      return 0;
    }
    InitGL(rect.width, rect.height, 0);
  }
  open_ = true;
  return kTheWindow;
}

void ForeignWindow::MoveWindow(DeskWindow, const DeskRect& rect, SaverSession* session) {
  if (!context_ || !session) return;
  FreeCanvas();
  if (!MakeCanvas(rect.width, rect.height)) lost_ = true;
  Reshape(*session, rect.width, rect.height, 0);
}

void ForeignWindow::CloseWindow(DeskWindow) {
  if (context_) {
    glXMakeCurrent(dpy_, None, nullptr);
    glXDestroyContext(dpy_, context_);
    context_ = nullptr;
  }
  FreeCanvas();
  if (gc_) XFreeGC(dpy_, gc_);
  gc_ = nullptr;
  open_ = false;
}

DeskPoint ForeignWindow::Cursor() {
  Window rootReturn, childReturn;
  int x = 0, y = 0, winX = 0, winY = 0;
  unsigned int buttons = 0;
  XQueryPointer(dpy_, DefaultRootWindow(dpy_), &rootReturn, &childReturn, &x, &y, &winX, &winY,
                &buttons);
  return {x, y};
}

Window ForeignWindow::XWindowOf(DeskWindow window) const {
  return open_ && window == kTheWindow ? window_ : 0;
}

bool ForeignWindow::Owns(Window window) const { return open_ && window == window_; }

std::vector<Window> ForeignWindow::XWindows() const {
  return open_ ? std::vector<Window>{window_} : std::vector<Window>{};
}

WindowFacts ForeignWindow::FactsOf(DeskWindow) const {
  WindowFacts facts;
  facts.picture = open_;
  facts.seen = WindowSeen(view_);
  return facts;
}

bool ForeignWindow::Draw(DeskWindow, SaverSession* session) {
  if (!open_) return false;
  if (!session) return true;  // the black fill is all it shows
  if (!context_ || !glxPixmap_) return false;
  if (glXGetCurrentContext() != context_ && !glXMakeCurrent(dpy_, glxPixmap_, context_)) {
    return false;
  }
  DrawFrame(*session);
  return true;
}

void ForeignWindow::Show(DeskWindow) {
  if (!open_) return;
  if (!context_) {
    if (!gc_) {
      XGCValues values = {};
      values.foreground = BlackPixel(dpy_, DefaultScreen(dpy_));
      values.graphics_exposures = False;
      gc_ = XCreateGC(dpy_, window_, GCForeground | GCGraphicsExposures, &values);
    }
    // The largest size the protocol carries: clipped to the window,
    // whatever its size is by now.
    XFillRectangle(dpy_, window_, gc_, 0, 0, 0xFFFF, 0xFFFF);
    return;
  }
  if (!pixmap_) return;
  glFinish();
  XCopyArea(dpy_, pixmap_, window_, gc_, 0, 0, static_cast<unsigned>(width_),
            static_cast<unsigned>(height_), 0, 0);
  XFlush(dpy_);
}

bool ForeignWindow::NoteMapped(Window window, bool mapped) {
  if (window != window_) return false;
  view_.mapped = mapped;
  return true;
}

bool ForeignWindow::NoteVisibility(Window window, Visibility visibility) {
  if (window != window_) return false;
  view_.visibility = visibility;
  return true;
}

// A pixmap of the window's visual and size, the context current on it.
bool ForeignWindow::MakeCanvas(int width, int height) {
  width_ = width;
  height_ = height;
  const Window root = RootWindow(dpy_, visual_->screen);
  pixmap_ = XCreatePixmap(dpy_, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                          static_cast<unsigned>(visual_->depth));
  glxPixmap_ = glXCreateGLXPixmap(dpy_, visual_, pixmap_);
  if (!gc_) {
    XGCValues values = {};
    values.graphics_exposures = False;
    gc_ = XCreateGC(dpy_, pixmap_, GCGraphicsExposures, &values);
  }
  if (!glxPixmap_ || !glXMakeCurrent(dpy_, glxPixmap_, context_)) return false;
  // A pixmap has only a front buffer, whatever the visual offers.
  glDrawBuffer(GL_FRONT);
  glReadBuffer(GL_FRONT);
  return true;
}

void ForeignWindow::FreeCanvas() {
  if (!glxPixmap_ && !pixmap_) return;
  glXMakeCurrent(dpy_, None, nullptr);
  if (glxPixmap_) glXDestroyGLXPixmap(dpy_, glxPixmap_);
  if (pixmap_) XFreePixmap(dpy_, pixmap_);
  glxPixmap_ = 0;
  pixmap_ = 0;
}

}  // namespace x11
}  // namespace velorin
