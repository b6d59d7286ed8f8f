// The full-screen saver's desk on Windows: a saver window per monitor, made,
// moved and closed as the core's desk plans, one frame clock for them all,
// and the facts (input, display-state notices, monitor readings) the desk's
// rules decide on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/desk.h"
#include "app/desk_rules.h"
#include "settings/saver_settings.h"
#include "surface/worker_pool.h"

namespace velorin::win32 {

class SaverWindow;

class SaverDesk final : public DeskShell {
 public:
  explicit SaverDesk(WorkerPool& pool) : desk_(pool, *this) {}
  ~SaverDesk() override;

  // A window on every monitor; false when the main one cannot be made (it
  // has said why in an error box).
  bool Start(const SaverSettings& settings, std::uint64_t seed);

  // WM_DISPLAYCHANGE, or the main window's check timer: the monitors are
  // read, and the windows follow a new layout once it has held.
  void ReadMonitors();
  // The one 30 ms tick: every picture drawn, then every one swapped.
  void DrawFrames();
  // An input event on any window (a pointer at a screen position): the
  // saver ends when the desk's rule says so.
  void Input(const DeskInput& input);
  // A display-state notice, or an SC_MONITORPOWER request.
  void DisplayNotice(DisplaySource source, DisplayState state);
  void DisplayRequest(bool off);
  // A key or a jump on any window: every window closes, the main one last.
  void EndSaver();

  // DeskShell
  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override;
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override;
  void CloseWindow(DeskWindow window) override;
  DeskPoint Cursor() override;

 private:
  SaverWindow* Main() const;
  WindowFacts FactsOf(DeskWindow window) const;
  // After any fact that may change what draws: the frame clock runs while
  // something draws, and the check timer wakes the desk when something may
  // change on its own (a layout waiting to hold, a request's bound).
  void Decide();
  // The main window takes the input again after a change of layout, which
  // may have handed the activation to another program.
  void AfterLayoutFollowed();

  Desk desk_;
  DisplayPower power_;
  bool ending_ = false;
};

// The monitors, as the system lists them, chosen as every shell chooses
// them: clipped to the virtual screen, the primary first.
std::vector<DeskRect> DeskMonitors();

// Milliseconds of the system's clock, as the desk's rules count them.
std::int64_t DeskNowMs();

}  // namespace velorin::win32
