// What the saver's loop asks of the X windows its desk draws into, whoever
// made them: the saver's own windows (desk_windows.h) or another client's
// window it was given (foreign_window.h). One loop, one visibility and
// frame-rate path, whatever the mode.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "app/desk.h"
#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {

class XDeskShell : public DeskShell {
 public:
  // The X window behind a desk window; 0 for none.
  virtual Window XWindowOf(DeskWindow window) const = 0;
  // Whether `window` is one of the desk's, still open.
  virtual bool Owns(Window window) const = 0;
  virtual std::vector<Window> XWindows() const = 0;

  // What the rules take of a window this tick: whether it is painted (a
  // picture whose context works, or black the shell fills itself) and
  // whether its monitor may see it (WindowSeen).
  virtual WindowFacts FactsOf(DeskWindow window) const = 0;
  // Draws a picture's next frame (null session: a black fill); false when
  // nothing was drawn.
  virtual bool Draw(DeskWindow window, SaverSession* session) = 0;
  // Shows what Draw drew.
  virtual void Show(DeskWindow window) = 0;

  // The map state and visibility of a window, from its notices; false for
  // a window that is not the desk's.
  virtual bool NoteMapped(Window window, bool mapped) = 0;
  virtual bool NoteVisibility(Window window, Visibility visibility) = 0;

  // True once a window can no longer be drawn into at all (what GL draws
  // into could not be made again after a resize): the saver ends.
  virtual bool Lost() const { return false; }
};

}  // namespace x11
}  // namespace velorin
