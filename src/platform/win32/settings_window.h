// TForm2: the settings window. The live picture above five sliders, a check
// box and two buttons that edit the settings, and a save button.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/session.h"
#include "platform/win32/controls.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"
#include "settings/saver_settings.h"

namespace velorin::win32 {

class TForm2 final : public Form {
 public:
  TForm2(SaverSession& session, SettingsStore& store);

  void FormCreate() override;
  void TimerTimer();
  void Timer2Timer();
  void FormKeyDown(WORD& key, UINT shiftState) override;
  void TrackBar1Change();
  void TrackBar2Change();
  void TrackBar3Change();
  void TrackBar4Change();
  void TrackBar5Change();
  void CheckBox1Click();
  void Button1Click();
  void Button2Click();
  bool FormCloseQuery() override;
  void FormClose() override;

 private:
  SaverSession& session_;
  SettingsStore& store_;
  // The picture's own child window, and its device and OpenGL contexts.
  HWND picture_ = nullptr;
  GlWindow gl_;

  StaticText* StaticText1;
  TrackBar* TrackBar1;
  StaticText* StaticText2;
  TrackBar* TrackBar2;
  StaticText* StaticText3;
  TrackBar* TrackBar3;
  StaticText* StaticText4;
  TrackBar* TrackBar4;
  CheckBox* CheckBox1;
  StaticText* StaticText6;
  TrackBar* TrackBar5;
  StaticText* StaticText5;
  Button* Button1;
  Button* Button2;
  // Qualified: the member named Timer hides the type from here on.
  win32::Timer* Timer2;
  win32::Timer* Timer;

  // Frames drawn since the FPS label was last updated.
  std::int32_t FrameCount = 0;
};

}  // namespace velorin::win32
