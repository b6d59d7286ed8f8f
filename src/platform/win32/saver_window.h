// TForm1: the full-screen saver window.
#pragma once

#include <windows.h>

#include "app/session.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"
#include "settings/saver_settings.h"

namespace velorin::win32 {

class TForm1 final : public Form {
 public:
  TForm1(SaverSession& session, SettingsStore& store);

  void FormCreate() override;
  void Timer1Timer();
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void FormMouseMove(UINT shiftState, int x, int y) override;
  bool FormCloseQuery() override;

 private:
  void EndSaver();

  SaverSession& session_;
  SettingsStore& store_;
  GlWindow gl_;  // DeviceContext and RenderContext
  Timer* Timer1 = nullptr;
};

// A mouse-move that lands more than this many pixels from the last position
// on either axis ends the saver.
constexpr int kMouseJumpLimit = 100;

// A seed from the clock, for the random source of a starting saver.
std::uint64_t ClockSeed();

}  // namespace velorin::win32
