// The X11 side of a full-screen desk: for each monitor a window of ours
// (override-redirect, over the monitor) with a GLX context of its own when
// its picture is drawn, or plain black with no GL. The desk decides which
// windows exist; this only makes, moves, draws into and destroys them.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "app/desk.h"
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

// An unmapped window of ours over `rect` (root pixels), black until drawn.
Window CreateSaverWindow(Display* dpy, const WindowKind& kind, const DeskRect& rect);

// A GL context of that visual: a direct one where the server allows it,
// else an indirect one; null when neither can be made.
GLXContext CreateSaverContext(Display* dpy, XVisualInfo* visual);

class DeskWindows final : public DeskShell {
 public:
  DeskWindows(Display* dpy, const WindowKind& kind, bool doubleBuffer)
      : dpy_(dpy), kind_(kind), doubleBuffer_(doubleBuffer) {}
  ~DeskWindows() override;
  DeskWindows(const DeskWindows&) = delete;
  DeskWindows& operator=(const DeskWindows&) = delete;

  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override;
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override;
  void CloseWindow(DeskWindow window) override;
  DeskPoint Cursor() override;

  // The X window behind a desk window; 0 for none.
  Window XWindowOf(DeskWindow window) const;
  // Whether `window` is one of ours that is still open.
  bool Owns(Window window) const;
  std::vector<Window> XWindows() const;

  // Whether the window shows a picture (false: plain black, by choice or
  // because its context failed).
  bool Drawn(DeskWindow window) const;
  // Draws a picture's next frame on its own context; false (nothing drawn)
  // for a window left black because its context failed.
  bool Draw(DeskWindow window, SaverSession& session);
  // Shows what Draw drew, with the window's own context current.
  void Show(DeskWindow window);

  // The map state and visibility of each window, from its notices; a window
  // counts as shown from the moment it is mapped until told otherwise.
  // False for a window that is not one of ours.
  bool NoteMapped(Window window, bool mapped);
  bool NoteVisibility(Window window, Visibility visibility);
  // Whether the window's monitor may see it (see WindowSeen).
  bool Seen(DeskWindow window) const;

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
