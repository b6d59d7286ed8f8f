// The saver's own windows on a desk: with --fullscreen, for each monitor a
// window of ours (override-redirect, over the monitor) with a GLX context
// of its own when its picture is drawn, or plain black with no GL; in the
// window mode, the one window the window manager places. The desk decides
// which windows exist; this only makes, moves, draws into and destroys them.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "app/desk.h"
#include "platform/x11/desk_shell.h"
#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {

// What every window of the saver's own is made with.
struct WindowKind {
  XVisualInfo* visual = nullptr;
  Colormap colormap = 0;
  Cursor cursor = 0;           // 0: the parent's
  Atom wmDeleteWindow = 0;
  bool fullScreen = false;     // override-redirect, with key and motion input
};

// A double-buffered true-colour visual at the screen's own depth, so that a
// compositor does not treat the zero alpha of the clear colour as
// see-through; null when the display has none.
XVisualInfo* ChooseOwnVisual(Display* dpy);

// An unmapped window of ours over `rect` (root pixels), black until drawn.
Window CreateSaverWindow(Display* dpy, const WindowKind& kind, const DeskRect& rect);

// A GL context of that visual: a direct one where the server allows it,
// else an indirect one; null when neither can be made.
GLXContext CreateSaverContext(Display* dpy, XVisualInfo* visual);

class DeskWindows final : public XDeskShell {
 public:
  DeskWindows(Display* dpy, const WindowKind& kind, bool doubleBuffer)
      : dpy_(dpy), kind_(kind), doubleBuffer_(doubleBuffer) {}
  ~DeskWindows() override;
  DeskWindows(const DeskWindows&) = delete;
  DeskWindows& operator=(const DeskWindows&) = delete;

  // A full-screen window whose context fails stays up, black; the window
  // mode's window is nothing without its picture, and is not made.
  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override;
  // A full-screen window follows its monitor; the window mode's window has
  // been resized already (the desk follows its size), its picture only
  // reshapes.
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override;
  void CloseWindow(DeskWindow window) override;
  DeskPoint Cursor() override;

  Window XWindowOf(DeskWindow window) const override;
  bool Owns(Window window) const override;
  std::vector<Window> XWindows() const override;

  // A window left black (by choice or because its context failed) is not
  // painted: its background is black and nobody else paints on it.
  WindowFacts FactsOf(DeskWindow window) const override;
  bool Draw(DeskWindow window, SaverSession* session) override;
  // Swaps, with the window's own context current.
  void Show(DeskWindow window) override;

  // A full-screen window counts as shown from the moment it is mapped, the
  // window mode's once the window manager has mapped it.
  bool NoteMapped(Window window, bool mapped) override;
  bool NoteVisibility(Window window, Visibility visibility) override;

 private:
  struct Surface {
    Window window = 0;
    GLXContext context = nullptr;
    WindowView view;
  };
  Surface* FindX(Window window) const;
  Surface* Find(DeskWindow window) const;
  bool MakeCurrent(const Surface& s);

  Display* dpy_;
  WindowKind kind_;
  bool doubleBuffer_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
};

}  // namespace x11
}  // namespace velorin
