#include "platform/win32/settings_window.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "platform/win32/fpu_guard.h"
#include "platform/win32/saver_window.h"
#include "settings/settings_table.h"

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

ControlDesign Hidden(ControlDesign c) {
  c.visible = false;
  return c;
}

std::string Label(SettingsField field) { return SpecOf(field).label; }

std::string FractalCaption(std::int32_t algoritm) {
  return Label(kFieldAlgoritm) + " " + std::to_string(algoritm);
}

}  // namespace

TForm2::TForm2(SaverSession& session, SettingsStore& store)
    : Form(SettingsDesign()), session_(session), store_(store) {
  const auto slider = [this](SettingsField field, ControlDesign design) {
    return AddControl<TrackBar>(std::move(design), SpecOf(field).low, SpecOf(field).high);
  };
  StaticText1 = AddControl<StaticText>(At(9, 384, 44, 20, Label(kFieldSpeed)));
  TrackBar1 = slider(kFieldSpeed, At(3, 408, 140, 12));
  StaticText2 = AddControl<StaticText>(At(9, 440, 49, 20, Label(kFieldBright)));
  TrackBar2 = slider(kFieldBright, At(3, 464, 140, 12));
  StaticText3 = AddControl<StaticText>(At(163, 384, 48, 20, Label(kFieldAlgoritm)));
  TrackBar3 = slider(kFieldAlgoritm, At(157, 408, 180, 12));
  StaticText4 = AddControl<StaticText>(At(163, 440, 57, 20, Label(kFieldDetail)));
  TrackBar4 = slider(kFieldDetail, At(156, 464, 180, 12));
  CheckBox1 = AddControl<CheckBox>(At(256, 385, 74, 17, Label(kFieldRands)));
  StaticText6 = AddControl<StaticText>(At(356, 384, 37, 20, Label(kFieldColor)));
  TrackBar5 = slider(kFieldColor, At(356, 408, 150, 12));
  StaticText5 = AddControl<StaticText>(Hidden(At(360, 460, 26, 20, "FPS")));
  Button1 = AddControl<Button>(At(10, 505, 120, 25, " Save Settings"));
  Button2 = AddControl<Button>(At(426, 505, 75, 25, "Cancel"));

  TrackBar1->OnChange = [this] { TrackBar1Change(); };
  TrackBar2->OnChange = [this] { TrackBar2Change(); };
  TrackBar3->OnChange = [this] { TrackBar3Change(); };
  TrackBar4->OnChange = [this] { TrackBar4Change(); };
  TrackBar5->OnChange = [this] { TrackBar5Change(); };
  CheckBox1->OnClick = [this] { CheckBox1Click(); };
  Button1->OnClick = [this] { Button1Click(); };
  Button2->OnClick = [this] { Button2Click(); };
  Timer = AddTimer(30, [this] { TimerTimer(); });
  Timer2 = AddTimer(1000, [this] { Timer2Timer(); });
}

void TForm2::FormCreate() {
  SessionStart start;
  const SettingsOutcome loaded = LoadSettings(start.settings, store_);
  if (!loaded.ok) {
    // As in the saver window: tell the user, then go on with what was read
    // and the defaults for the rest, in a window that fully works.
    Application::Get().ShowError(loaded.message);
    ApplyDefaultsFrom(start.settings, loaded.failedField);
  }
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
  CheckBox1->SetChecked(s.Rands);
  TrackBar1->SetPosition(s.Speed);
  TrackBar2->SetPosition(s.Bright);
  TrackBar3->SetPosition(s.Algoritm);
  TrackBar4->SetPosition(s.Detail);
  TrackBar5->SetPosition(s.Color);
  StaticText3->SetText(FractalCaption(s.Algoritm));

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
    gl_.Attach(picture_, session_.State(), kPictureHeight - (kClientHeight - kStripHeight));
  }
  FpuTrapMask masked;
  glClearColor(0.753f, 0.753f, 0.753f, 0.0f);
}

void TForm2::TimerTimer() {
  gl_.Frame(session_);
  ++FrameCount;
}

void TForm2::Timer2Timer() {
  StaticText5->SetText("FPS " + std::to_string(FrameCount));
  FrameCount = 0;
}

void TForm2::FormKeyDown(WORD& key, UINT /*shiftState*/) {
  if (key != VK_ESCAPE) return;
  key = 0;
  Close();
}

void TForm2::TrackBar1Change() { session_.ChangeSetting(kFieldSpeed, TrackBar1->Position()); }
void TForm2::TrackBar2Change() { session_.ChangeSetting(kFieldBright, TrackBar2->Position()); }

void TForm2::TrackBar3Change() {
  const int position = TrackBar3->Position();
  if (position == session_.Settings().Algoritm) return;
  session_.ChangeSetting(kFieldAlgoritm, position);  // a new pattern and new phases
  StaticText3->SetText(FractalCaption(position));
}

// A new detail sizes the grid anew and regenerates; the same one does nothing.
void TForm2::TrackBar4Change() { session_.ChangeSetting(kFieldDetail, TrackBar4->Position()); }

void TForm2::TrackBar5Change() { session_.ChangeSetting(kFieldColor, TrackBar5->Position()); }

// Random takes effect at the next start, or when saved; the picture stays.
void TForm2::CheckBox1Click() { session_.ChangeSetting(kFieldRands, CheckBox1->Checked() ? 1 : 0); }

void TForm2::Button1Click() {
  const SettingsOutcome saved = SaveSettings(session_.Settings(), store_);
  // A failed write is told; the window keeps running with what it holds.
  if (!saved.ok) Application::Get().ShowError(saved.message);
}

void TForm2::Button2Click() { Close(); }

bool TForm2::FormCloseQuery() {
  gl_.Detach();
  return true;
}

// No tick reaches the picture once its context is gone.
void TForm2::FormClose() {
  Timer->SetEnabled(false);
  Timer2->SetEnabled(false);
}

}  // namespace velorin::win32
