// The full-screen saver's windows: one per monitor, each over its monitor's
// rectangle, showing its picture or plain black; the primary's is the main
// window. The desk (saver_desk.h) makes, moves and closes them.
#pragma once

#include <windows.h>

#include "app/desk_layout.h"
#include "app/session.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"

namespace velorin::win32 {

class SaverDesk;

class SaverWindow final : public Form {
 public:
  // `session` is the picture to show, null for a black window; `main` for
  // the primary's, which ticks for every window and whose close ends the
  // saver.
  SaverWindow(SaverDesk& desk, const DeskRect& area, SaverSession* session, bool main);

  void FormCreate() override;
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void FormMouseMove(UINT shiftState, int x, int y) override;
  bool FormCloseQuery() override;

  // One frame of `session` on this window's context.
  void Frame(SaverSession& session) { gl_.Frame(session); }
  // The monitor moved or changed size: the window, and its picture's grid.
  void MoveTo(const DeskRect& area, SaverSession* session);

 protected:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // The window over its monitor's rectangle.
  void Place();
  // Display-state notices (the main window's): frames stop while the display
  // is off, since nobody sees them, and go on when it is on or dimmed.
  void WatchDisplayPower();
  void StopWatchingDisplayPower();
  void DisplayPowerIs(int state);

  SaverDesk& desk_;
  DeskRect area_;
  SaverSession* session_;
  bool main_;
  GlWindow gl_;  // the device and rendering contexts
  Timer* frameTimer_ = nullptr;       // the main window's, for the whole desk
  void* powerNotice_ = nullptr;       // the display-state registration
};

}  // namespace velorin::win32
