#include "platform/x11/saver.h"

#include "platform/x11/monitors.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace x11 {

// The decision takes the server's numbers as they come.
static_assert(static_cast<int>(Visibility::Unobscured) == VisibilityUnobscured, "");
static_assert(static_cast<int>(Visibility::PartiallyObscured) == VisibilityPartiallyObscured, "");
static_assert(static_cast<int>(Visibility::FullyObscured) == VisibilityFullyObscured, "");

void Saver::HandleEvent(XEvent& ev) {
  switch (ev.type) {
    case ConfigureNotify:
      // A desk of one window follows its size; only the last size before
      // the next frame counts. (A full-screen desk's windows follow the
      // monitors, not their own notices.)
      if (!fullScreen_ && shell_->Owns(ev.xconfigure.window)) {
        pendingWidth_ = ev.xconfigure.width;
        pendingHeight_ = ev.xconfigure.height;
      }
      break;
    case DestroyNotify:
      // Another client destroyed a window the desk draws into (those the
      // desk closes are no longer its by the time their notice comes).
      if (shell_->Owns(ev.xdestroywindow.window)) quit_ = true;
      break;
    case ClientMessage:
      if (ev.xclient.message_type == wmProtocols_ &&
          static_cast<Atom>(ev.xclient.data.l[0]) == wmDeleteWindow_) {
        quit_ = true;
      }
      break;
    case MapNotify:
    case UnmapNotify:
      // Only the window's own map state: one that is mapped under an
      // unmapped parent is drawn all the same.
      shell_->NoteMapped(ev.type == MapNotify ? ev.xmap.window : ev.xunmap.window,
                         ev.type == MapNotify);
      break;
    case VisibilityNotify:
      shell_->NoteVisibility(ev.xvisibility.window, static_cast<Visibility>(ev.xvisibility.state));
      break;
    case KeyPress:
      if (fullScreen_ && InputEnds({InputKind::Key, {ev.xkey.x_root, ev.xkey.y_root}})) quit_ = true;
      break;
    case ButtonPress:
      if (fullScreen_ && InputEnds({InputKind::Button, {ev.xbutton.x_root, ev.xbutton.y_root}})) {
        quit_ = true;
      }
      break;
    case MotionNotify:
      // The event carries the cursor's screen position at the time of the
      // motion, whichever monitor's window reports it; comparing event with
      // event keeps the rule exact even when several motions wait in the
      // queue.
      if (fullScreen_ && InputEnds({InputKind::Pointer, {ev.xmotion.x_root, ev.xmotion.y_root}})) {
        quit_ = true;
      }
      break;
    default:
      if (fullScreen_ && IsMonitorChange(dpy_, ev)) monitorsNoticed_ = true;
      break;
  }
}

bool Saver::WindowsStillThere() {
  for (Window window : shell_->XWindows()) {
    XWindowAttributes attrs;
    g_xErrors = 0;
    const Status ok = XGetWindowAttributes(dpy_, window, &attrs);
    if (!ok || g_xErrors != 0) return false;
  }
  return true;
}

}  // namespace x11
}  // namespace velorin
