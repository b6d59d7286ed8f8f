// A desk: the pictures a full-screen saver shows, one per monitor, for as
// long as it runs. It owns each picture's session (on the process's one
// pool) and the one cursor reference of the mouse-jump rule, and it follows
// a change of the monitors by a plan, asking its shell to open, move or
// close the platform windows. The shell keeps only what is its own: the
// windows, their GL contexts, input and the swap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/desk_layout.h"
#include "app/desk_rules.h"
#include "app/session.h"
#include "settings/saver_settings.h"
#include "surface/worker_pool.h"

namespace velorin {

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
  // display only every monitor not marked primary is black (a desk of one
  // window off the primary too). False, with nothing left open, when
  // the main window cannot be made; another window that cannot be made
  // leaves its monitor uncovered.
  bool Start(const SaverSettings& settings, std::uint64_t seed,
             const std::vector<DeskRect>& monitors);

  // A new layout of monitors: windows kept, moved, closed or opened as
  // PlanDeskChange says, a closed picture's session freed at once. The
  // cursor reference is read again, so that the change itself (a monitor
  // gone from under the cursor, coordinates shifted with the primary) is
  // never taken for a jump. Followed at once; a shell's readings go
  // through MonitorsRead instead.
  void Change(const std::vector<DeskRect>& monitors);

  // A reading of the monitors (as ChooseMonitors gives them) at `nowMs`:
  // followed (Change) once the same layout has read for the settle time.
  // Gives when to read again for a layout still waiting to hold, -1 for
  // none.
  std::int64_t MonitorsRead(const std::vector<DeskRect>& monitors, std::int64_t nowMs);
  std::int64_t NextMonitorsRead() const { return settle_.NextRead(); }
  // How many layouts the desk has followed: a shell that must act after a
  // change (take the input again) compares it before and after.
  std::size_t LayoutsFollowed() const { return followed_; }

  // An input event: true when it ends the saver (JudgeInput). A pointer
  // position that would be a jump is asked about again with the monitors
  // read (`readMonitors`, the reading also going to MonitorsRead); one that
  // is no end becomes the reference.
  bool InputEnds(const DeskInput& input, const std::function<std::vector<DeskRect>()>& readMonitors,
                 std::int64_t nowMs);

  // Where the cursor is as a shell first learns it, when it could not read
  // it at the start (a Wayland client hears of the pointer only once it
  // comes over one of its surfaces): the reference, not a move.
  void CursorFirstSeen(DeskPoint at) { cursor_ = at; }

  // One tick: `facts(window)` gives what the shell knows of each picture's
  // window (WindowFacts); every picture that DrawsThisTick is drawn
  // (`draw(window, session)`, false when nothing could be drawn), and then
  // every one drawn is shown (`show(window)`), so that no monitor's swap
  // waits on another's drawing. True when something was drawn. A black
  // window is drawn (with a null session) only where its facts say the
  // shell paints it (a window of another client's, whose owner may paint
  // it at any time).
  template <class Facts, class Draw, class Show>
  bool Tick(bool lit, Facts&& facts, Draw&& draw, Show&& show) {
    std::vector<DeskWindow> drawn;
    for (Picture& p : pictures_) {
      if (p.window == 0 || !DrawsThisTick(lit, facts(p.window))) continue;
      if (draw(p.window, p.session.get())) drawn.push_back(p.window);
    }
    for (DeskWindow window : drawn) show(window);
    return !drawn.empty();
  }

  // Whether a tick now would draw anything: when not, the shell's loop
  // sleeps (NextWake).
  template <class Facts>
  bool AnythingToDraw(bool lit, Facts&& facts) const {
    for (const Picture& p : pictures_) {
      if (p.window != 0 && DrawsThisTick(lit, facts(p.window))) return true;
    }
    return false;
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
  LayoutSettle settle_;
  std::size_t followed_ = 0;
};

}  // namespace velorin
