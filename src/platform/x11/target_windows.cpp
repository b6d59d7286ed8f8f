#include "platform/x11/saver.h"

#include <cstdio>
#include <cstdlib>

#include "gl/gl_scene.h"
#include "platform/x11/monitors.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace x11 {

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

}  // namespace x11
}  // namespace velorin
