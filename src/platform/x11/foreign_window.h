// Another client's window as a desk of one picture: the XScreenSaver window
// (--root) or any window given by id (--window-id). Its owner may resize,
// unmap or destroy it at any moment, so GL never draws into it directly:
// frames are drawn into a pixmap of ours and copied in. With --displays
// primary, an XScreenSaver window off the primary monitor is kept black
// instead, with no GL at all.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "platform/x11/desk_shell.h"

namespace velorin {
namespace x11 {

class ForeignWindow final : public XDeskShell {
 public:
  // Watches `window` (resizes, destruction, map state and visibility) and
  // gives the one monitor of its desk: the window's size, marked primary
  // unless it is to stay black (`blackOffPrimary` and it lies off the
  // primary monitor). Null, having said why, when there is no such window
  // or its visual has no OpenGL.
  static std::unique_ptr<ForeignWindow> Adopt(Display* dpy, Window window, bool blackOffPrimary,
                                               DeskRect& monitor);
  ~ForeignWindow() override;
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  // A picture's context and canvas; a null session keeps the window black.
  // 0 when no context can be made.
  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override;
  // The window was resized by its owner: a canvas of the new size.
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override;
  // Releases the context and the canvas; the window stays its owner's.
  void CloseWindow(DeskWindow window) override;
  DeskPoint Cursor() override;

  Window XWindowOf(DeskWindow window) const override;
  bool Owns(Window window) const override;
  std::vector<Window> XWindows() const override;

  // A black window is painted every tick: its background need not be
  // black, and its owner may paint it (a fade) at any time.
  WindowFacts FactsOf(DeskWindow window) const override;
  bool Draw(DeskWindow window, SaverSession* session) override;
  void Show(DeskWindow window) override;
  bool NoteMapped(Window window, bool mapped) override;
  bool NoteVisibility(Window window, Visibility visibility) override;
  bool Lost() const override { return lost_; }

 private:
  ForeignWindow(Display* dpy, Window window, XVisualInfo* visual)
      : dpy_(dpy), window_(window), visual_(visual) {}
  bool MakeCanvas(int width, int height);
  void FreeCanvas();

  Display* dpy_;
  Window window_;
  XVisualInfo* visual_;  // the window's own; null for a black one
  bool open_ = false;
  GLXContext context_ = nullptr;
  Pixmap pixmap_ = 0;
  GLXPixmap glxPixmap_ = 0;
  int width_ = 0;
  int height_ = 0;
  GC gc_ = nullptr;  // copies the frames, or fills black
  WindowView view_;
  bool lost_ = false;
};

}  // namespace x11
}  // namespace velorin
