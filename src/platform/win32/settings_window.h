// The settings window: the live picture above five sliders, two
// check boxes and two buttons that edit the settings, and a save button.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "app/session.h"
#include "platform/win32/controls.h"
#include "platform/win32/forms.h"
#include "platform/win32/gl_window.h"
#include "settings/saver_settings.h"
#include "settings/settings_table.h"

namespace velorin::win32 {

class SettingsWindow final : public Form {
 public:
  SettingsWindow(SaverSession& session, SettingsStore& store);

  void FormCreate() override;
  void FormKeyDown(WORD& key, UINT shiftState) override;
  bool FormCloseQuery() override;
  void FormClose() override;

 protected:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // The 30 ms frame tick and the one-second FPS tick.
  void OnFrame();
  void OnSecond();
  // Every slider's change.
  void OnSlider(SettingsField field);
  // A check box's click (Random, and Primary display only).
  void OnBox(SettingsField field);
  void OnSave();    // the save button
  void OnCancel();  // the Cancel button

  SaverSession& session_;
  SettingsStore& store_;
  // The picture's own child window, and its device and OpenGL contexts.
  HWND picture_ = nullptr;
  GlWindow gl_;

  // By setting: the caption above each slider and the slider, or for a
  // setting of two values (Random, Displays) its check box.
  std::array<StaticText*, kFieldCount> captions_{};
  std::array<TrackBar*, kFieldCount> sliders_{};
  std::array<CheckBox*, kFieldCount> boxes_{};
  StaticText* fpsLabel_ = nullptr;  // hidden
  Button* saveButton_ = nullptr;
  Button* cancelButton_ = nullptr;
  Timer* frameTimer_ = nullptr;
  Timer* fpsTimer_ = nullptr;

  // Frames drawn since the FPS label was last updated.
  std::int32_t frameCount_ = 0;
};

}  // namespace velorin::win32
