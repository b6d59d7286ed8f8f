/*
 * Opens an xdg_toplevel for each window the desk asks for and draws sessions into it with desktop
 * OpenGL through EGL. A window starts without a canvas: Open commits it empty, the compositor's
 * configure event gives its size, and the first Draw or PaintBlack creates the EGL surface and
 * context. For a window with a session, Draw renders and Show then requests a frame callback and
 * swaps; Facts reports the window as seen again once that callback or a new configure arrives.
 * Windows without a session are kept black by PaintBlack. Sizes from the compositor are logical
 * and are multiplied by the output's scale to get pixels.
 */
#include "platform/wayland/surfaces.h"

#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>

#include "gl/gl_api.h"
#include "gl/gl_scene.h"
#include "xdg-shell-client.h"

namespace velorin {
namespace wayland {

namespace {

// A DeskWindow is the Toplevel's address, valid until Close; 0 stands for no window.
Toplevel* Of(DeskWindow window) { return reinterpret_cast<Toplevel*>(window); }

// The size is only noted here. It takes effect in Configured, when the xdg_surface event that ends
// the sequence arrives.
void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  Toplevel* t = static_cast<Toplevel*>(data);
  t->pendingWidth = width;
  t->pendingHeight = height;
}
// Nothing is destroyed inside the callback; the saver's loop finds the flag through AnyClosed.
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<Toplevel*>(data)->closed = true; }
// The null entries are for events of later xdg-shell versions; the shell is bound at version 1, so
// they do not arrive.
const xdg_toplevel_listener kToplevel = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};

// Allocated on the heap as listener data, one for the xdg_surface and one for each frame callback.
// Whoever destroys the proxy must delete its Owner first.
struct Owner {
  Surfaces* surfaces;
  Toplevel* toplevel;
};

void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  Toplevel* t = static_cast<Toplevel*>(data);
  // The user data is the Output that Display registered with its listener.
  const Output* out = static_cast<const Output*>(wl_output_get_user_data(output));
  if (out) t->enteredName = out->name;
}
// Leaving is ignored, so the output entered last goes on giving an ordinary window its scale.
void SurfaceLeave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener kSurface = {SurfaceEnter, SurfaceLeave};

}  // namespace

// The xdg_surface's and the frame callback's data: the surfaces and one of
// their toplevels.
struct SurfaceEvents {
  static void Configure(void* data, xdg_surface*, std::uint32_t serial) {
    Owner* o = static_cast<Owner*>(data);
    o->surfaces->Configured(*o->toplevel, serial);
  }
  static void Done(void* data, wl_callback*, std::uint32_t) {
    Owner* o = static_cast<Owner*>(data);
    o->surfaces->FrameDone(*o->toplevel);
  }
};

namespace {
const xdg_surface_listener kXdgSurface = {SurfaceEvents::Configure};
const wl_callback_listener kFrame = {SurfaceEvents::Done};
}  // namespace

Surfaces::~Surfaces() {
  while (!toplevels_.empty()) Close(toplevels_.back().get());
  // Last, because closing the toplevels still destroys contexts and surfaces on this display.
  if (egl_ != EGL_NO_DISPLAY) eglTerminate(egl_);
}

bool Surfaces::InitEgl() {
  egl_ = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display_.display(), nullptr);
  EGLint major = 0, minor = 0;
  if (egl_ == EGL_NO_DISPLAY || !eglInitialize(egl_, &major, &minor) ||
      !eglBindAPI(EGL_OPENGL_API)) {
    std::fprintf(stderr, "velorin: no EGL with desktop OpenGL on this Wayland display\n");
    return false;
  }
  const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                            EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                            EGL_BLUE_SIZE,    8,              EGL_DEPTH_SIZE,      16,
                            EGL_NONE};
  EGLint count = 0;
  // The call can succeed with no match, so the count is checked as well.
  if (!eglChooseConfig(egl_, attribs, &config_, 1, &count) || count < 1) {
    std::fprintf(stderr, "velorin: no EGL config for OpenGL windows\n");
    return false;
  }
  return true;
}

// An exact match wins at once; otherwise the first output holding the rectangle's centre is taken.
// For 1920x1080 at +0+0 the centre is (960, 540), which a 2560x1440 output at the origin contains.
// Null when neither is found.
const Output* Surfaces::OutputFor(const DeskRect& rect) const {
  const Output* best = nullptr;
  for (const auto& out : display_.outputs()) {
    const DeskRect& r = out->logical;
    if (!out->placed) continue;
    if (r.x == rect.x && r.y == rect.y && r.width == rect.width && r.height == rect.height) {
      return out.get();
    }
    const int cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    if (!best && cx >= r.x && cx < r.x + r.width && cy >= r.y && cy < r.y + r.height) {
      best = out.get();
    }
  }
  return best;
}

Toplevel* Surfaces::Open(SaverSession* session, const Output* on, const DeskRect& rect) {
  auto t = std::make_unique<Toplevel>();
  auto owner = new Owner{this, t.get()};
  t->session = session;
  t->rect = rect;
  // The view starts at the rectangle's size, so Draw reshapes the session only if the pixels
  // differ: 1920x1080 at scale 1 needs nothing, at scale 2 it becomes 3840x2160.
  t->viewWidth = rect.width;
  t->viewHeight = rect.height;
  t->defaultWidth = rect.width;
  t->defaultHeight = rect.height;
  t->surface = wl_compositor_create_surface(display_.compositor());
  wl_surface_add_listener(t->surface, &kSurface, t.get());
  t->xdgSurface = xdg_wm_base_get_xdg_surface(display_.wmBase(), t->surface);
  xdg_surface_add_listener(t->xdgSurface, &kXdgSurface, owner);
  t->toplevel = xdg_surface_get_toplevel(t->xdgSurface);
  xdg_toplevel_add_listener(t->toplevel, &kToplevel, t.get());
  xdg_toplevel_set_title(t->toplevel, "Velorin");
  xdg_toplevel_set_app_id(t->toplevel, "velorin");
  if (on) {
    t->outputName = on->name;
    xdg_toplevel_set_fullscreen(t->toplevel, on->output);
  }
  // This first commit must carry no buffer: it asks for the initial configure, and drawing before
  // that arrives is a protocol error.
  wl_surface_commit(t->surface);
  toplevels_.push_back(std::move(t));
  return toplevels_.back().get();
}

DeskWindow Surfaces::OpenWindow(const DeskRect& rect, SaverSession* session, bool) {
  if (!fullScreen_) return reinterpret_cast<DeskWindow>(Open(session, nullptr, rect));
  const Output* on = OutputFor(rect);
  // Zero tells the desk that no window was opened.
  if (!on) return 0;
  return reinterpret_cast<DeskWindow>(Open(session, on, rect));
}

void Surfaces::MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession*) {
  Toplevel* t = Of(window);
  t->rect = rect;
  if (!fullScreen_) return;  // the compositor places an ordinary window
  const Output* on = OutputFor(rect);
  // Full screen is requested again only for a different output; a new place for the same one
  // changes just the stored rectangle.
  if (on && on->name != t->outputName) {
    t->outputName = on->name;
    xdg_toplevel_set_fullscreen(t->toplevel, on->output);
    wl_surface_commit(t->surface);
  }
}

void Surfaces::CloseWindow(DeskWindow window) { Close(Of(window)); }

void Surfaces::Close(Toplevel* t) {
  auto it = std::find_if(toplevels_.begin(), toplevels_.end(),
                         [t](const std::unique_ptr<Toplevel>& p) { return p.get() == t; });
  if (it == toplevels_.end()) return;
  // The canvas goes first, as it is built on the wl_surface. After it the toplevel, the
  // xdg_surface and the wl_surface must go in that order, each role object before what it was made
  // from.
  FreeCanvas(*t);
  if (t->frame) {
    // A pending callback would otherwise fire later with a pointer to the erased toplevel.
    delete static_cast<Owner*>(wl_callback_get_user_data(t->frame));
    wl_callback_destroy(t->frame);
  }
  delete static_cast<Owner*>(xdg_surface_get_user_data(t->xdgSurface));
  xdg_toplevel_destroy(t->toplevel);
  xdg_surface_destroy(t->xdgSurface);
  wl_surface_destroy(t->surface);
  if (pointerOver_ == t) {
    // Keeps the pointer's last global position, since the rectangle it is computed from is about
    // to go.
    cursor_ = Cursor();
    pointerOver_ = nullptr;
  }
  toplevels_.erase(it);
}

DeskPoint Surfaces::PointerAt(const Toplevel* t, int x, int y) {
  pointerOver_ = t;
  pointerLocal_ = {x, y};
  return Cursor();
}

// Recomputed from the window's current rectangle, so the position follows a moved window: local
// (100, 50) on a window at +1920+0 gives (2020, 50), and (100, 50) once it moves to +0+0.
DeskPoint Surfaces::Cursor() {
  if (pointerOver_) {
    cursor_ = {pointerOver_->rect.x + pointerLocal_.x, pointerOver_->rect.y + pointerLocal_.y};
  }
  return cursor_;
}

void Surfaces::Configured(Toplevel& t, std::uint32_t serial) {
  // The acknowledgement has to precede the commit that answers this configure, which is the next
  // swap.
  xdg_surface_ack_configure(t.xdgSurface, serial);
  // Zero leaves the size to us: the window's own, or the output's.
  t.width = t.pendingWidth > 0 ? t.pendingWidth : (t.width > 0 ? t.width : t.defaultWidth);
  // With a default of 720, a first configure of 0 gives 720; after one of 900, another 0 keeps
  // 900.
  t.height = t.pendingHeight > 0 ? t.pendingHeight : (t.height > 0 ? t.height : t.defaultHeight);
  t.configured = true;
  t.reconfigured = true;
}

void Surfaces::FrameDone(Toplevel& t) {
  delete static_cast<Owner*>(wl_callback_get_user_data(t.frame));
  wl_callback_destroy(t.frame);
  // Null means no frame is pending, which lets Facts report the window as seen.
  t.frame = nullptr;
}

int Surfaces::ScaleOf(const Toplevel& t) const {
  // A full-screen window uses the output it was assigned; an ordinary one has no outputName and
  // uses the output it last entered. An unknown output counts as scale 1.
  const Output* out = display_.FindOutput(t.outputName != 0 ? t.outputName : t.enteredName);
  return out ? out->scale : 1;
}

WindowFacts Surfaces::Facts(DeskWindow window) const {
  const Toplevel* t = Of(window);
  WindowFacts facts;
  facts.picture = t->session != nullptr && !t->failed;
  // Seen: the compositor has asked for a frame since the last one, or
  // configured the surface anew.
  facts.seen = t->configured && (t->frame == nullptr || t->reconfigured) && !t->closed;
  return facts;
}

// Builds the EGL window, surface and context from the configured size: 1280x720 at scale 2 gives
// 2560x1440 pixels. The caller must have freed any earlier canvas, as the handles are overwritten.
bool Surfaces::MakeCanvas(Toplevel& t) {
  t.scale = ScaleOf(t);
  t.pixelWidth = std::max(1, t.width * t.scale);
  t.pixelHeight = std::max(1, t.height * t.scale);
  t.eglWindow = wl_egl_window_create(t.surface, t.pixelWidth, t.pixelHeight);
  if (t.eglWindow) {
    t.eglSurface = eglCreatePlatformWindowSurface(egl_, config_, t.eglWindow, nullptr);
  }
  if (t.eglSurface != EGL_NO_SURFACE) t.context = eglCreateContext(egl_, config_, EGL_NO_CONTEXT, nullptr);
  // A failure in an earlier step leaves the context unset, so this one test covers them all.
  if (t.context == EGL_NO_CONTEXT || !eglMakeCurrent(egl_, t.eglSurface, t.eglSurface, t.context)) {
    std::fprintf(stderr, "velorin: no OpenGL context for the output at +%d+%d; it stays black\n",
                 t.rect.x, t.rect.y);
    FreeCanvas(t);
    // Stays set, so neither the desk's drawing nor PaintBlack tries this window again.
    t.failed = true;
    return false;
  }
  // The frame callbacks pace the drawing: a swap must never wait.
  eglSwapInterval(egl_, 0);
  wl_surface_set_buffer_scale(t.surface, t.scale);
  InitGL(t.pixelWidth, t.pixelHeight, 0);
  return true;
}

void Surfaces::FreeCanvas(Toplevel& t) {
  if (t.context != EGL_NO_CONTEXT || t.eglSurface != EGL_NO_SURFACE) {
    // Unbound first, because EGL puts off destroying a context or surface that is still current.
    // Each handle is then tested, so a half-built canvas can be freed too.
    eglMakeCurrent(egl_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (t.context != EGL_NO_CONTEXT) eglDestroyContext(egl_, t.context);
  if (t.eglSurface != EGL_NO_SURFACE) eglDestroySurface(egl_, t.eglSurface);
  if (t.eglWindow) wl_egl_window_destroy(t.eglWindow);
  t.context = EGL_NO_CONTEXT;
  t.eglSurface = EGL_NO_SURFACE;
  t.eglWindow = nullptr;
}

bool Surfaces::Draw(DeskWindow window, SaverSession& session) {
  Toplevel& t = *Of(window);
  if (t.eglSurface == EGL_NO_SURFACE) {
    if (!MakeCanvas(t)) return false;
  } else if (!eglMakeCurrent(egl_, t.eglSurface, t.eglSurface, t.context)) {
    return false;
  }
  const int scale = ScaleOf(t);
  const int pw = std::max(1, t.width * scale), ph = std::max(1, t.height * scale);
  if (pw != t.pixelWidth || ph != t.pixelHeight || scale != t.scale) {
    // Window size and buffer scale change together, so the next buffer keeps the logical size that
    // was configured.
    wl_egl_window_resize(t.eglWindow, pw, ph, 0, 0);
    wl_surface_set_buffer_scale(t.surface, scale);
    t.pixelWidth = pw;
    t.pixelHeight = ph;
    t.scale = scale;
  }
  // The grid from the pixel size, not a stretched picture.
  if (t.viewWidth != pw || t.viewHeight != ph) {
    Reshape(session, pw, ph, 0);
    t.viewWidth = pw;
    t.viewHeight = ph;
  }
  DrawFrame(session);
  return true;
}

void Surfaces::Show(DeskWindow window) {
  Toplevel& t = *Of(window);
  // Drawing another window may have left its context current.
  eglMakeCurrent(egl_, t.eglSurface, t.eglSurface, t.context);
  t.reconfigured = false;
  // A new configure lets a window be drawn while a callback is still pending; the old one is
  // replaced so that only one is outstanding.
  if (t.frame) {
    delete static_cast<Owner*>(wl_callback_get_user_data(t.frame));
    wl_callback_destroy(t.frame);
  }
  // Requested before the swap, because the swap commits the surface and the request takes effect
  // with that commit.
  t.frame = wl_surface_frame(t.surface);
  wl_callback_add_listener(t.frame, &kFrame, new Owner{this, &t});
  eglSwapBuffers(egl_, t.eglSurface);
}

void Surfaces::PaintBlack() {
  for (auto& p : toplevels_) {
    Toplevel& t = *p;
    if (t.session || !t.configured || t.failed) continue;
    const int scale = ScaleOf(t);
    // Black needs painting once per pixel size, so nothing is redone until the size or scale
    // changes.
    if (t.blackShown && t.pixelWidth == t.width * scale && t.pixelHeight == t.height * scale) continue;
    FreeCanvas(t);
    if (!MakeCanvas(t)) continue;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    eglSwapBuffers(egl_, t.eglSurface);
    t.blackShown = true;
  }
}

// Null for a surface that is not, or no longer, one of these windows.
Toplevel* Surfaces::Find(wl_surface* surface) const {
  for (const auto& t : toplevels_) {
    if (t->surface == surface) return t.get();
  }
  return nullptr;
}

// One closed window is enough: the saver's loop then ends for all of them.
bool Surfaces::AnyClosed() const {
  for (const auto& t : toplevels_) {
    if (t->closed) return true;
  }
  return false;
}

}  // namespace wayland
}  // namespace velorin
