// The full-screen saver's windows: one per monitor, each over its monitor's
// rectangle, showing its picture or plain black; the primary's is the main
// window. The desk (saver_desk.h) makes, moves and closes them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/desk_layout.h"
#include "app/session.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"

namespace velorin::win32 {

class SaverDesk;

class SaverWindow final : public Form {
 public:
  // `session` is the picture to show, null for a black window; `main` for
  // the primary's, which carries the desk's clocks and notices and whose
  // close ends the saver.
  SaverWindow(SaverDesk& desk, const DeskRect& area, SaverSession* session, bool main);

  void FormCreate() override;
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void FormMouseMove(UINT shiftState, int x, int y) override;
  bool FormCloseQuery() override;

  // Whether the window shows a picture on a context that works.
  bool HasPicture() const { return session_ != nullptr && gl_.HasContext(); }
  // The halves of a frame of `session` on this window's context.
  bool Draw(SaverSession& session) { return gl_.Draw(session); }
  void Swap() { gl_.Swap(); }
  // The monitor moved or changed size: the window, and its picture's grid.
  void MoveTo(const DeskRect& area, SaverSession* session);
  // The main window's clocks: the 30 ms frame tick runs while `drawing`;
  // the check fires once, `checkInMs` from now (never when negative).
  void Clocks(bool drawing, std::int64_t checkInMs);

 protected:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // The window over its monitor's rectangle.
  void Place();
  // Display-state notices (the main window's), from every source the
  // system has; each registration is undone at close.
  void WatchDisplayPower();
  void StopWatchingDisplayPower();
  bool PowerNotice(const POWERBROADCAST_SETTING& setting);

  SaverDesk& desk_;
  DeskRect area_;
  SaverSession* session_;
  bool main_;
  GlWindow gl_;  // the device and rendering contexts
  Timer* frameTimer_ = nullptr;  // the main window's, for the whole desk
  Timer* checkTimer_ = nullptr;  // the main window's one-shot check
  void* powerNotices_[3] = {};   // the display-state registrations
};

}  // namespace velorin::win32
