// The full-screen saver window (TForm1): the picture over the whole primary
// display until a key or a mouse jump ends it.
#pragma once

#include <windows.h>

#include "app/session.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"
#include "settings/saver_settings.h"

namespace velorin::win32 {

class SaverWindow final : public Form {
 public:
  SaverWindow(SaverSession& session, SettingsStore& store);

  void FormCreate() override;
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void FormMouseMove(UINT shiftState, int x, int y) override;
  bool FormCloseQuery() override;

 private:
  // The 30 ms frame tick (Timer1Timer).
  void OnFrame();
  void EndSaver();

  SaverSession& session_;
  SettingsStore& store_;
  GlWindow gl_;  // DeviceContext and RenderContext
  Timer* frameTimer_ = nullptr;
  // The cursor at the last mouse check, in screen coordinates.
  POINT lastCursorPos_ = {0, 0};
};

}  // namespace velorin::win32
