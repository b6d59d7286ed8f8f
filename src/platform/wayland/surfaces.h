// The saver's toplevels and their EGL, the desk's windows: one per output
// in full screen, or the one window of the window mode. Each is drawn only
// when the compositor's frame callback for its last frame has come, at its
// output's pixel size (buffer scale from wl_output.scale).
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/desk.h"
#include "app/desk_rules.h"
#include "app/session.h"
#include "platform/wayland/display.h"

struct xdg_surface;
struct xdg_toplevel;

namespace velorin {
namespace wayland {

struct Toplevel {
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_egl_window* eglWindow = nullptr;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  wl_callback* frame = nullptr;  // the last frame's, until it comes
  SaverSession* session = nullptr;
  std::uint32_t outputName = 0;   // full screen on it; 0 for the window
  std::uint32_t enteredName = 0;  // the output the surface last entered
  DeskRect rect;                  // global logical place (pointer positions)
  bool configured = false;
  bool closed = false;  // the compositor asked
  bool failed = false;  // no GL: it stays black
  bool blackShown = false;
  // A configure came since the last frame: the compositor waits for a
  // buffer that answers it, frame callback or not.
  bool reconfigured = false;
  int pendingWidth = 0;  // the toplevel's configure, logical
  int pendingHeight = 0;
  int width = 0;  // acknowledged, logical
  int height = 0;
  int scale = 1;
  int viewWidth = 0;  // what the session's grid was made for
  int viewHeight = 0;
  int pixelWidth = 0;  // the EGL window's
  int pixelHeight = 0;
  int defaultWidth = 0;  // asked for when the compositor leaves it to us
  int defaultHeight = 0;
};

class Surfaces : public DeskShell {
 public:
  // `fullScreen`: each window the desk opens is full screen on the output
  // under its rect; else it is the window mode's one ordinary window.
  Surfaces(Display& display, bool fullScreen) : display_(display), fullScreen_(fullScreen) {}
  ~Surfaces() override;

  // The EGL display and a config for desktop OpenGL. False, with a line.
  bool InitEgl();

  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override;
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override;
  void CloseWindow(DeskWindow window) override;
  // Wayland gives no global pointer position: the last surface-local one
  // plus its surface's place now, so that outputs moved under a still
  // pointer move the reference with them.
  DeskPoint Cursor() override;
  // The pointer over `t` at a surface-local position; its global place.
  DeskPoint PointerAt(const Toplevel* t, int x, int y);

  WindowFacts Facts(DeskWindow window) const;
  bool Draw(DeskWindow window, SaverSession& session);
  void Show(DeskWindow window);
  // Black toplevels (no session) get their black once per size.
  void PaintBlack();
  Toplevel* Find(wl_surface* surface) const;
  bool AnyClosed() const;
  const std::vector<std::unique_ptr<Toplevel>>& all() const { return toplevels_; }

  // Protocol events (C callbacks forward here).
  void Configured(Toplevel& t, std::uint32_t serial);
  void FrameDone(Toplevel& t);

 private:
  // A toplevel showing `session` (black when null): full screen on `on`,
  // or, with `on` null, an ordinary window asking for `rect`'s size.
  Toplevel* Open(SaverSession* session, const Output* on, const DeskRect& rect);
  void Close(Toplevel* t);
  const Output* OutputFor(const DeskRect& rect) const;
  int ScaleOf(const Toplevel& t) const;
  bool MakeCanvas(Toplevel& t);
  void FreeCanvas(Toplevel& t);

  Display& display_;
  const bool fullScreen_;
  EGLDisplay egl_ = EGL_NO_DISPLAY;
  EGLConfig config_ = nullptr;
  std::vector<std::unique_ptr<Toplevel>> toplevels_;
  DeskPoint cursor_;
  const Toplevel* pointerOver_ = nullptr;
  DeskPoint pointerLocal_;
};

}  // namespace wayland
}  // namespace velorin
