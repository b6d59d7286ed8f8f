// The full-screen saver windows (TForm1): one per monitor, each with a
// picture of its own, until a key or a mouse jump on any of them ends the
// saver.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "app/session.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"
#include "settings/saver_settings.h"

namespace velorin::win32 {

class SaverWindow;

// What the saver's windows share across the desk: the main window, whose
// close ends the saver, every window, and the cursor reference of the mouse
// jump, one for the whole desk in virtual-screen coordinates (a slow move
// from one monitor onto the next is no jump).
// `open` makes the window for a monitor that appears while the saver runs.
struct Desk {
  SaverWindow* main = nullptr;
  std::vector<SaverWindow*> windows;
  POINT lastCursorPos = {0, 0};
  std::function<SaverWindow*(const RECT& area)> open;
};

class SaverWindow final : public Form {
 public:
  // The main window loads the settings and draws the seed; every other
  // window (`main` given) starts from the main window's, so that all show
  // the same pattern, or with Primary display only stays plain black.
  // `area` is the monitor's rectangle.
  SaverWindow(SaverSession& session, SettingsStore& store, Desk& desk, const RECT& area,
              const SaverWindow* main = nullptr);

  void FormCreate() override;
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void FormMouseMove(UINT shiftState, int x, int y) override;
  bool FormCloseQuery() override;

  // What the main window's session started from.
  const SessionStart& Started() const { return started_; }

 protected:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // The 30 ms frame tick (Timer1Timer).
  void OnFrame();
  void EndSaver();
  bool IsMain() const { return main_ == nullptr; }
  // The monitors changed (WM_DISPLAYCHANGE, to the main window): every
  // window follows the new layout.
  void FollowDisplays();
  // This window's monitor moved or changed size: the window and its grid.
  void MoveTo(const RECT& area);
  // The window over its monitor's rectangle.
  void Place();

  SaverSession& session_;
  SettingsStore& store_;
  Desk& desk_;
  RECT area_;
  const SaverWindow* main_;
  SessionStart started_;
  // False for a secondary monitor's window with Primary display only: no
  // session, no context, no frames, only the black of the form.
  bool drawsPicture_ = true;
  GlWindow gl_;  // DeviceContext and RenderContext
  Timer* frameTimer_ = nullptr;
};

// The monitors' rectangles in virtual-screen coordinates, the primary first;
// the primary display alone when the system lists none.
std::vector<RECT> MonitorAreas();

}  // namespace velorin::win32
