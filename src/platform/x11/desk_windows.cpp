/*
 * Keeps a list of surfaces, each an X window with its map and visibility state and, when it shows
 * a picture, a GLX context of its own. The handle given to the desk is the address of the surface,
 * which Find turns back into the surface; X notices carry window ids instead and go through FindX.
 * A null context marks a window that stays black, and the drawing paths skip it. A frame takes two
 * calls: Draw renders with the window's context current, then Show presents the result.
 */
#include "platform/x11/desk_windows.h"

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "gl/gl_scene.h"

namespace velorin {
namespace x11 {

XVisualInfo* ChooseOwnVisual(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  const int attribs[] = {GLX_X_RENDERABLE, True,          GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                         GLX_RENDER_TYPE,  GLX_RGBA_BIT,  GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                         GLX_RED_SIZE,     8,             GLX_GREEN_SIZE,    8,
                         GLX_BLUE_SIZE,    8,             GLX_DOUBLEBUFFER,  True,
                         None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(dpy, screen, attribs, &count);
  XVisualInfo* chosen = nullptr;
  // The first visual found is kept as a fallback until one of the screen's default depth turns up.
  // With a default depth of 24 and visuals of depth 32, 32 and 24, the first is held, the second
  // freed, and the third replaces the first and ends the loop. Each one passed over is freed here;
  // the returned one belongs to the caller.
  for (int k = 0; configs && k < count; ++k) {
    XVisualInfo* vi = glXGetVisualFromFBConfig(dpy, configs[k]);
    if (!vi) continue;
    if (vi->depth == DefaultDepth(dpy, screen)) {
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
    // In this older list GLX_RGBA and GLX_DOUBLEBUFFER stand alone, with no value after them,
    // unlike the pairs above.
    int legacy[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                    GLX_BLUE_SIZE, 8, None};
    chosen = glXChooseVisual(dpy, screen, legacy);
  }
  return chosen;
}

GLXContext CreateSaverContext(Display* dpy, XVisualInfo* visual) {
  GLXContext context = glXCreateContext(dpy, visual, nullptr, True);
  return context ? context : glXCreateContext(dpy, visual, nullptr, False);
}

Window CreateSaverWindow(Display* dpy, const WindowKind& kind, const DeskRect& rect) {
  const int screen = kind.visual->screen;
  XSetWindowAttributes wa = {};
  // A visual other than the root's needs its own colormap and an explicit border pixel: the
  // defaults are taken from the parent, and the server answers a mismatch with BadMatch.
  wa.colormap = kind.colormap;
  wa.background_pixel = BlackPixel(dpy, screen);
  wa.border_pixel = 0;
  // Visibility: a window covered by another one draws nothing.
  wa.event_mask = StructureNotifyMask | ExposureMask | VisibilityChangeMask;
  unsigned long mask = CWColormap | CWBackPixel | CWBorderPixel | CWEventMask;
  if (kind.fullScreen) {
    // No window manager decorations or placement: the window covers its
    // monitor and stays above the others, as a saver's window must.
    wa.override_redirect = True;
    wa.event_mask |= KeyPressMask | PointerMotionMask | ButtonPressMask;
    mask |= CWOverrideRedirect;
  }
  // X refuses a zero width or height with BadValue, so an empty rectangle becomes 1 x 1.
  const Window window =
      XCreateWindow(dpy, RootWindow(dpy, screen), rect.x, rect.y,
                    static_cast<unsigned>(std::max(rect.width, 1)),
                    static_cast<unsigned>(std::max(rect.height, 1)), 0, kind.visual->depth,
                    InputOutput, kind.visual->visual, mask, &wa);

  XStoreName(dpy, window, "Velorin");
  XClassHint hint;
  hint.res_name = const_cast<char*>("velorin");
  hint.res_class = const_cast<char*>("Velorin");
  XSetClassHint(dpy, window, &hint);
  // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so the
  // pid is widened first.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  // With this protocol set, a close request arrives as a ClientMessage, which Saver::HandleEvent
  // turns into quitting.
  Atom deleteWindow = kind.wmDeleteWindow;
  XSetWMProtocols(dpy, window, &deleteWindow, 1);
  if (kind.cursor) XDefineCursor(dpy, window, kind.cursor);
  return window;
}

DeskWindows::~DeskWindows() {
  // The desk closes its windows first; this only covers a desk that never
  // got that far.
  while (!surfaces_.empty()) {
    // CloseWindow erases the entry, which is what ends this loop. It still talks to the server, so
    // the display must outlive this object.
    CloseWindow(reinterpret_cast<DeskWindow>(surfaces_.back().get()));
  }
}

DeskWindow DeskWindows::OpenWindow(const DeskRect& rect, SaverSession* session, bool main) {
  // Held by unique_ptr so that the address, which becomes the handle, stays the same when the
  // vector grows.
  auto s = std::make_unique<Surface>();
  s->window = CreateSaverWindow(dpy_, kind_, rect);
  if (!s->window) {
    if (main) std::fprintf(stderr, "velorin: cannot create the full-screen window\n");
    return 0;
  }
  // The window mode's window is drawn once the window manager has mapped it.
  s->view.mapped = kind_.fullScreen;
  if (session) {
    s->context = CreateSaverContext(dpy_, kind_.visual);
    // A context that exists but cannot be made current counts as a failure too. It is unbound,
    // destroyed and set to null, because the other methods tell a black window by its null
    // context.
    if (!s->context || !MakeCurrent(*s)) {
      if (s->context) {
        glXMakeCurrent(dpy_, None, nullptr);
        glXDestroyContext(dpy_, s->context);
        s->context = nullptr;
      }
      if (!kind_.fullScreen) {
        std::fprintf(stderr, "velorin: cannot create an OpenGL context for window 0x%lx\n",
                     static_cast<unsigned long>(s->window));
        // Dropping the surface frees only the record; the X window has to be destroyed by hand.
        XDestroyWindow(dpy_, s->window);
        return 0;
      }
      // The window stays up, black (the main one too, as a saver whose
      // picture cannot be drawn): the desk behind it stays hidden, input
      // still ends the saver, and a black window is nothing to draw, so the
      // loop sleeps.
      std::fprintf(stderr, "velorin: no OpenGL context for the monitor at +%d+%d; it stays black\n",
                   rect.x, rect.y);
    } else {
      // The draw buffer is state of the context, so it is set once here while the new context is
      // current.
      if (!doubleBuffer_) glDrawBuffer(GL_FRONT);
      InitGL(rect.width, rect.height, 0);
    }
  }
  XMapRaised(dpy_, s->window);
  XFlush(dpy_);
  surfaces_.push_back(std::move(s));
  return reinterpret_cast<DeskWindow>(surfaces_.back().get());
}

void DeskWindows::MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) {
  Surface* s = Find(window);
  if (!s) return;
  if (kind_.fullScreen) {
    XMoveResizeWindow(dpy_, s->window, rect.x, rect.y,
                      static_cast<unsigned>(std::max(rect.width, 1)),
                      static_cast<unsigned>(std::max(rect.height, 1)));
    XRaiseWindow(dpy_, s->window);
  }
  // A black window is finished once moved. Reshape needs this window's context current, as another
  // picture may have been drawn last.
  if (session && s->context && MakeCurrent(*s)) Reshape(*session, rect.width, rect.height, 0);
}

void DeskWindows::CloseWindow(DeskWindow window) {
  Surface* s = Find(window);
  if (!s) return;
  if (s->context) {
    // GLX puts off destroying a context while it is current, so it is released first.
    if (glXGetCurrentContext() == s->context) glXMakeCurrent(dpy_, None, nullptr);
    glXDestroyContext(dpy_, s->context);
  }
  XDestroyWindow(dpy_, s->window);
  XFlush(dpy_);
  // This frees the surface, so s must not be used afterwards.
  surfaces_.erase(std::find_if(surfaces_.begin(), surfaces_.end(),
                               [s](const std::unique_ptr<Surface>& u) { return u.get() == s; }));
}

DeskPoint DeskWindows::Cursor() {
  Window rootReturn, childReturn;
  int x = 0, y = 0, winX = 0, winY = 0;
  unsigned int buttons = 0;
  // Root coordinates, the same space as the x_root and y_root that HandleEvent passes to
  // InputEnds.
  XQueryPointer(dpy_, RootWindow(dpy_, kind_.visual->screen), &rootReturn, &childReturn, &x, &y,
                &winX, &winY, &buttons);
  return {x, y};
}

Window DeskWindows::XWindowOf(DeskWindow window) const {
  const Surface* s = Find(window);
  return s ? s->window : 0;
}

bool DeskWindows::Owns(Window window) const {
  return std::any_of(surfaces_.begin(), surfaces_.end(),
                     [window](const std::unique_ptr<Surface>& s) { return s->window == window; });
}

std::vector<Window> DeskWindows::XWindows() const {
  std::vector<Window> out;
  for (const auto& s : surfaces_) out.push_back(s->window);
  return out;
}

WindowFacts DeskWindows::FactsOf(DeskWindow window) const {
  const Surface* s = Find(window);
  WindowFacts facts;
  // An unknown handle gives neither a picture nor a seen window.
  facts.picture = s && s->context;
  facts.seen = s && WindowSeen(s->view);
  return facts;
}

bool DeskWindows::Draw(DeskWindow window, SaverSession* session) {
  Surface* s = Find(window);
  // A null session draws nothing, and the window keeps its black background.
  if (!session || !s || !s->context || !MakeCurrent(*s)) return false;
  DrawFrame(*session);
  return true;
}

void DeskWindows::Show(DeskWindow window) {
  Surface* s = Find(window);
  if (!s || !s->context || !MakeCurrent(*s)) return;
  if (doubleBuffer_) {
    glXSwapBuffers(dpy_, s->window);
  } else {
    // Without a back buffer there is nothing to swap; this waits until the drawing is complete.
    glFinish();
  }
}

bool DeskWindows::NoteMapped(Window window, bool mapped) {
  Surface* s = FindX(window);
  // HandleEvent passes on map notices without checking whose window they name, so finding none is
  // an ordinary result.
  if (!s) return false;
  s->view.mapped = mapped;
  return true;
}

bool DeskWindows::NoteVisibility(Window window, Visibility visibility) {
  Surface* s = FindX(window);
  if (!s) return false;
  s->view.visibility = visibility;
  return true;
}

DeskWindows::Surface* DeskWindows::FindX(Window window) const {
  for (const auto& s : surfaces_) {
    if (s->window == window) return s.get();
  }
  return nullptr;
}

DeskWindows::Surface* DeskWindows::Find(DeskWindow window) const {
  for (const auto& s : surfaces_) {
    // Addresses are compared and the handle is never dereferenced, so 0 simply finds nothing.
    if (reinterpret_cast<DeskWindow>(s.get()) == window) return s.get();
  }
  return nullptr;
}

// The pictures take turns on the one thread; a single one stays current.
bool DeskWindows::MakeCurrent(const Surface& s) {
  // Both context and drawable must match to skip the switch. Callers check for a null context
  // first, since GLX rejects one paired with a window.
  if (glXGetCurrentContext() == s.context && glXGetCurrentDrawable() == s.window) return true;
  return glXMakeCurrent(dpy_, s.window, s.context);
}

}  // namespace x11
}  // namespace velorin
