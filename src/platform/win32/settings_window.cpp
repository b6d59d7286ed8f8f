#include "platform/win32/settings_window.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "app/desk_rules.h"
#include "app/shell_rules.h"
#include "platform/win32/fpu_guard.h"

namespace velorin::win32 {

namespace {

// The client area as designed: the picture, and the strip of controls under it.
constexpr int kClientWidth = 512;
constexpr int kClientHeight = 535;
constexpr int kPictureWidth = 512;
constexpr int kPictureHeight = 382;
constexpr int kStripHeight = 154;

FormDesign SettingsDesign() {
  FormDesign d;
  d.className = "VelorinSettings";
  d.caption = "Velorin Settings";
  // A single fixed frame with the system menu and the close box only; the
  // form's painting leaves its picture and controls alone.
  d.style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  d.background = RGB(192, 192, 192);
  d.clientWidth = kClientWidth;
  d.clientHeight = kClientHeight;
  d.borderWidth = 1;
  d.keyPreview = true;
  d.centred = true;
  d.visible = true;
  d.endsApplication = true;  // the settings are the program in this mode
  d.fontFace = "Tahoma";
  d.fontHeight = 13;
  d.fontWeight = FW_BOLD;
  // On a high-DPI display the system scales the window whole, so the layout
  // and the picture's grid stay those of a 512 x 382 picture.
  d.systemScaled = true;
  return d;
}

ControlDesign At(int left, int top, int width, int height, std::string text = {}) {
  ControlDesign c;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.text = std::move(text);
  return c;
}

// Where each setting's controls sit, in tab order: a caption above a slider,
// or for a setting of two values a check box with its caption on its left.
// Primary display only takes the free place right of Detailed's caption,
// wide enough for its text in bold Tahoma.
struct SettingPlace {
  SettingsField field;
  ControlDesign caption;
  ControlDesign control;
};
const SettingPlace kPlaces[] = {
    {kFieldSpeed, At(9, 384, 44, 20), At(3, 408, 140, 12)},
    {kFieldBright, At(9, 440, 49, 20), At(3, 464, 140, 12)},
    {kFieldAlgoritm, At(163, 384, 48, 20), At(157, 408, 180, 12)},
    {kFieldDetail, At(163, 440, 57, 20), At(156, 464, 180, 12)},
    {kFieldRands, {}, At(256, 385, 74, 17)},
    {kFieldDisplays, {}, At(256, 441, 160, 17)},
    {kFieldColor, At(356, 384, 37, 20), At(356, 408, 150, 12)},
};

// A setting of two values shows as a check box, checked for the higher.
bool IsBox(SettingsField field) { return SpecOf(field).high - SpecOf(field).low == 1; }

ControlDesign Hidden(ControlDesign c) {
  c.visible = false;
  return c;
}

ControlDesign WithText(ControlDesign c, std::string text) {
  c.text = std::move(text);
  return c;
}

std::string Label(SettingsField field) { return SpecOf(field).label; }

std::string FractalCaption(std::int32_t algoritm) {
  return Label(kFieldAlgoritm) + " " + std::to_string(algoritm);
}

}  // namespace

SettingsWindow::SettingsWindow(SaverSession& session, SettingsStore& store)
    : Form(SettingsDesign()), session_(session), store_(store) {
  for (const SettingPlace& place : kPlaces) {
    const SettingsField field = place.field;
    if (IsBox(field)) {
      boxes_[field] = AddControl<CheckBox>(WithText(place.control, Label(field)));
      boxes_[field]->OnClick = [this, field] { OnBox(field); };
      continue;
    }
    captions_[field] = AddControl<StaticText>(WithText(place.caption, Label(field)));
    sliders_[field] = AddControl<TrackBar>(place.control, SpecOf(field).low, SpecOf(field).high);
    sliders_[field]->OnChange = [this, field] { OnSlider(field); };
  }
  fpsLabel_ = AddControl<StaticText>(Hidden(At(360, 460, 26, 20, "FPS")));
  saveButton_ = AddControl<Button>(At(10, 505, 120, 25, " Save Settings"));
  cancelButton_ = AddControl<Button>(At(426, 505, 75, 25, "Cancel"));
  saveButton_->OnClick = [this] { OnSave(); };
  cancelButton_->OnClick = [this] { OnCancel(); };
  frameTimer_ = AddTimer(30, [this] { OnFrame(); });
  fpsTimer_ = AddTimer(1000, [this] { OnSecond(); });
}

void SettingsWindow::FormCreate() {
  SessionStart start;
  start.settings =
      LoadOrRecover(store_, [](const std::string& m) { Application::Get().ShowError(m); });
  // Values from an edited registry are brought into the sliders' ranges,
  // so the window edits, draws and saves what it shows.
  ClampToRanges(start.settings);
  start.rule = SizingRule::SettingsWindow;
  start.viewWidth = kPictureWidth;
  start.viewHeight = kPictureHeight;
  start.seed = ClockSeed();
  // Seeds, draws the pattern when Random is on, sizes the grid, generates.
  session_.Start(start);

  // The settings are already what the controls are set to, so the change
  // handlers this runs find nothing to change.
  const SaverSettings& s = session_.Settings();
  for (const SettingPlace& place : kPlaces) {
    const std::int32_t value = GetSetting(s, place.field);
    if (boxes_[place.field] != nullptr) {
      boxes_[place.field]->SetChecked(value == SpecOf(place.field).high);
    } else {
      sliders_[place.field]->SetPosition(value);
    }
  }
  captions_[kFieldAlgoritm]->SetText(FractalCaption(s.Algoritm));

  SetSize(520, 570);
  // A system whose frame is wider than the one this size was made for
  // would cut off the buttons: the window then grows to the designed
  // client area.
  if (ClientWidth() < kClientWidth || ClientHeight() < kClientHeight) {
    SetClientSize(std::max(ClientWidth(), kClientWidth), std::max(ClientHeight(), kClientHeight));
  }
  // The picture draws in a window of its own at the top of the client area,
  // its controls beside it as siblings on the silver form. The viewport
  // keeps the designed layout: its lower edge the strip's height above the
  // bottom of a client area of the designed height.
  picture_ = CreatePictureWindow(Handle(), 0, 0, kPictureWidth, kPictureHeight);
  if (picture_ != nullptr) {
    gl_.Attach(picture_, kPictureWidth, kPictureHeight,
               kPictureHeight - (kClientHeight - kStripHeight));
  }
  FpuTrapMask masked;
  glClearColor(0.753f, 0.753f, 0.753f, 0.0f);
}

void SettingsWindow::OnFrame() {
  gl_.Frame(session_);
  ++frameCount_;
}

// Minimised, the picture shows nowhere: the frame clock stops, and starts
// again when the window is restored.
bool SettingsWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/,
                                   LRESULT& /*result*/) {
  if (message == WM_SIZE && Handle() != nullptr) {
    const WindowFacts facts{true, true, wParam == SIZE_MINIMIZED};
    frameTimer_->SetEnabled(DrawsThisTick(true, facts));
  }
  return false;
}

void SettingsWindow::OnSecond() {
  fpsLabel_->SetText("FPS " + std::to_string(frameCount_));
  frameCount_ = 0;
}

void SettingsWindow::FormKeyDown(WORD& key, UINT /*shiftState*/) {
  if (key != VK_ESCAPE) return;
  key = 0;
  Close();
}

// A new pattern or detail regenerates (a new pattern with new phases); the
// same one does nothing. The others show from the next frame.
void SettingsWindow::OnSlider(SettingsField field) {
  const int position = sliders_[field]->Position();
  const bool regenerated = session_.ChangeSetting(field, position);
  if (regenerated && field == kFieldAlgoritm) captions_[field]->SetText(FractalCaption(position));
}

// Random and Displays take effect at the next start, or when saved; the
// picture stays.
void SettingsWindow::OnBox(SettingsField field) {
  const SettingSpec& entry = SpecOf(field);
  session_.ChangeSetting(field, boxes_[field]->Checked() ? entry.high : entry.low);
}

void SettingsWindow::OnSave() {
  const SettingsOutcome saved = SaveSettings(session_.Settings(), store_);
  // A failed write is told; the window keeps running with what it holds.
  if (!saved.ok) Application::Get().ShowError(saved.message);
}

void SettingsWindow::OnCancel() { Close(); }

bool SettingsWindow::FormCloseQuery() {
  gl_.Detach();
  return true;
}

// No tick reaches the picture once its context is gone.
void SettingsWindow::FormClose() {
  frameTimer_->SetEnabled(false);
  fpsTimer_->SetEnabled(false);
}

}  // namespace velorin::win32
