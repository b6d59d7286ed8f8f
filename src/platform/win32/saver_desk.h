// The full-screen saver's desk on Windows: a saver window per monitor, made,
// moved and closed as the core's desk plans, one frame clock for them all,
// and the input that ends the saver on every monitor at once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/desk.h"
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

  // The monitors changed: every window follows the new layout, and the main
  // window takes the input again.
  void FollowDisplays();
  // The one 30 ms tick: a frame for every picture, the primary's first.
  void DrawFrames();
  // A pointer position from a mouse message: a jump ends the saver.
  void PointerAt(POINT p);
  // A key or a jump on any window: every window closes, the main one last.
  void EndSaver();

  // DeskShell
  DeskWindow OpenWindow(const DeskRect& rect, SaverSession* session, bool main) override;
  void MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) override;
  void CloseWindow(DeskWindow window) override;
  DeskPoint Cursor() override;

 private:
  Desk desk_;
  SaverWindow* main_ = nullptr;
  bool ending_ = false;
};

// The monitors, as the system lists them, chosen as every shell chooses
// them: clipped to the virtual screen, the primary first.
std::vector<DeskRect> DeskMonitors();

}  // namespace velorin::win32
