// TForm1: the full-screen saver window.
#pragma once

#include <windows.h>

#include "platform/win32/forms.h"
#include "settings/saver_settings.h"
#include "surface/state.h"

namespace velorin::win32 {

class TForm1 final : public Form {
 public:
  TForm1(SaverState& state, SettingsStore& store);

  void FormCreate() override;
  void Timer1Timer();
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void FormMouseMove(UINT shiftState, int x, int y) override;
  bool FormCloseQuery() override;

 private:
  void EndSaver();

  SaverState& state_;
  SettingsStore& store_;
  HDC DeviceContext = nullptr;
  HGLRC RenderContext = nullptr;
  Timer* Timer1 = nullptr;
};

// A mouse-move that lands more than this many pixels from the last position
// on either axis ends the saver.
constexpr int kMouseJumpLimit = 100;

}  // namespace velorin::win32
