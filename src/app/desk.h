// A desk: the pictures a full-screen saver shows, one per monitor, for as
// long as it runs. It owns each picture's session (on the process's one
// pool) and the one cursor reference of the mouse-jump rule, and it follows
// a change of the monitors by a plan, asking its shell to open, move or
// close the platform windows. The shell keeps only what is its own: the
// windows, their GL contexts, input and the swap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/desk_layout.h"
#include "app/session.h"
#include "settings/saver_settings.h"
#include "surface/worker_pool.h"

namespace velorin {

struct DeskPoint {
  int x = 0;
  int y = 0;
};

// A shell's window, as the desk knows it: an opaque handle; 0 is none.
using DeskWindow = std::uintptr_t;

// What a shell does for its desk.
class DeskShell {
 public:
  virtual ~DeskShell() = default;
  // A window over `rect` (virtual-screen pixels) showing `session`'s
  // picture, or plain black when `session` is null; `main` for the
  // primary's, whose close ends the saver. 0 when it cannot be made.
  virtual DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) = 0;
  // The window over a monitor that moved or changed size; a drawn one
  // reshapes its picture (Reshape) on its own context.
  virtual void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) = 0;
  // Closes the window and releases its context; the desk frees the session
  // right after.
  virtual void CloseWindow(DeskWindow window) = 0;
  // Where the cursor is now, in virtual-screen pixels.
  virtual DeskPoint Cursor() = 0;
};

class Desk {
 public:
  Desk(WorkerPool& pool, DeskShell& shell) : pool_(pool), shell_(shell) {}
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // A picture per monitor (`monitors` as ChooseMonitors gives them, the
  // primary first), all in the settings' pattern (with Rands, the one drawn
  // for the primary), each animating from its own seed. With Primary
  // display only the others are black. False, with nothing left open, when
  // the main window cannot be made; another window that cannot be made
  // leaves its monitor uncovered.
  bool Start(const SaverSettings& settings, std::uint64_t seed,
             const std::vector<DeskRect>& monitors);

  // A new layout of monitors: windows kept, moved, closed or opened as
  // PlanDeskChange says, a closed picture's session freed at once. The
  // cursor reference is read again, so that the change itself (a monitor
  // gone from under the cursor, coordinates shifted with the primary) is
  // never taken for a jump.
  void Change(const std::vector<DeskRect>& monitors);

  // A pointer position from an input event: true when it is a jump that
  // ends the saver; otherwise it becomes the reference.
  bool PointerAt(DeskPoint p);

  // Every drawn picture, the primary's first: draw(window, session).
  template <class Draw>
  void ForEachPicture(Draw&& draw) {
    for (Picture& p : pictures_) {
      if (p.window != 0 && p.session) draw(p.window, *p.session);
    }
  }

  // Closes every window, then frees the sessions.
  void Close();

  std::size_t Monitors() const { return pictures_.size(); }
  std::size_t Sessions() const;
  DeskWindow MainWindow() const { return pictures_.empty() ? 0 : pictures_.front().window; }
  DeskWindow WindowOf(std::size_t k) const { return pictures_[k].window; }
  const DeskRect& RectOf(std::size_t k) const { return pictures_[k].rect; }
  const SaverSession* SessionOf(std::size_t k) const { return pictures_[k].session.get(); }
  DeskPoint CursorReference() const { return cursor_; }

  // The seed of the k-th monitor's picture: the desk's own for the primary,
  // a well-mixed other for each of the rest, so that equal monitors differ
  // and a given seed still gives the same desk.
  static std::uint64_t PictureSeed(std::uint64_t deskSeed, std::size_t k);

 private:
  struct Picture {
    DeskRect rect;
    std::unique_ptr<SaverSession> session;
    DeskWindow window = 0;
  };

  // Makes the k-th picture: its session when it is drawn, then its window.
  bool Open(Picture& p, std::size_t k);
  void Free(Picture& p);

  WorkerPool& pool_;
  DeskShell& shell_;
  std::vector<Picture> pictures_;
  SaverSettings settings_;  // the primary's, its pattern drawn
  std::uint64_t seed_ = 0;
  DeskPoint cursor_;
};

}  // namespace velorin
