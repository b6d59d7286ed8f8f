#include "platform/x11/saver.h"

#include "platform/x11/monitors.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace x11 {

// The decision takes the server's numbers as they come.
static_assert(static_cast<int>(Visibility::Unobscured) == VisibilityUnobscured, "");
static_assert(static_cast<int>(Visibility::PartiallyObscured) == VisibilityPartiallyObscured, "");
static_assert(static_cast<int>(Visibility::FullyObscured) == VisibilityFullyObscured, "");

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

bool Saver::IsBlackWindow(Window window) const {
  for (const BlackWindow& black : blackWindows_) {
    if (black.window == window) return true;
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

}  // namespace x11
}  // namespace velorin
