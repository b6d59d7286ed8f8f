#include "platform/win32/settings_window.h"

#include <algorithm>
#include <string>

namespace velorin::win32 {

namespace {

FormDesign SettingsDesign() {
  FormDesign d;
  d.className = "VelorinSettings";
  d.caption = "Velorin Settings";
  // A single fixed frame with the system menu and the close box only. The
  // picture's pixel format wants the children clipped out of the window.
  d.style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  d.background = RGB(192, 192, 192);
  d.clientWidth = 512;
  d.clientHeight = 535;
  d.borderWidth = 1;
  d.keyPreview = true;
  d.centred = true;
  d.visible = true;
  d.fontFace = "Tahoma";
  d.fontHeight = 13;
  d.fontWeight = FW_BOLD;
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

std::string FractalCaption(std::int32_t algoritm) { return "Fractal " + std::to_string(algoritm); }

}  // namespace

TForm2::TForm2(SettingsStore& store) : Form(SettingsDesign()), store_(store) {
  StaticText1 = AddControl<StaticText>(At(9, 384, 44, 20, "Speed"));
  TrackBar1 = AddControl<win32::TrackBar>(At(3, 408, 140, 12), 0, 100);
  StaticText2 = AddControl<StaticText>(At(9, 440, 49, 20, "Effects"));
  TrackBar2 = AddControl<win32::TrackBar>(At(3, 464, 140, 12), 1, 10);
  StaticText3 = AddControl<StaticText>(At(163, 384, 48, 20, "Fractal"));
  TrackBar3 = AddControl<win32::TrackBar>(At(157, 408, 180, 12), 1, 30);
  StaticText4 = AddControl<StaticText>(At(163, 440, 57, 20, "Detailed"));
  TrackBar4 = AddControl<win32::TrackBar>(At(156, 464, 180, 12), 1, 20);
  CheckBox1 = AddControl<win32::CheckBox>(At(256, 385, 74, 17, "Random"));
  StaticText6 = AddControl<StaticText>(At(356, 384, 37, 20, "Color"));
  TrackBar5 = AddControl<win32::TrackBar>(At(356, 408, 150, 12), 1, 10);
  StaticText5 = AddControl<StaticText>(Hidden(At(360, 460, 26, 20, "FPS")));
  Button1 = AddControl<win32::Button>(At(10, 505, 120, 25, " Save Settings"));
  Button2 = AddControl<win32::Button>(At(426, 505, 75, 25, "Cancel"));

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
  SaverSettings& s = settings_;
  const SettingsOutcome loaded = LoadSettings(s, store_);
  if (!loaded.ok) {
    // As in the saver window: tell the user, then go on with what was read
    // and the defaults for the rest, in a window that fully works.
    Application::Get().ShowError(loaded.message);
    ApplyDefaultsFrom(s, loaded.failedField);
  }
  // Values from an edited registry are brought into the sliders' ranges
  // first, so the window edits and saves what it shows.
  s.Speed = std::clamp(s.Speed, TrackBar1->Min(), TrackBar1->Max());
  s.Bright = std::clamp(s.Bright, TrackBar2->Min(), TrackBar2->Max());
  s.Algoritm = std::clamp(s.Algoritm, TrackBar3->Min(), TrackBar3->Max());
  s.Detail = std::clamp(s.Detail, TrackBar4->Min(), TrackBar4->Max());
  s.Color = std::clamp(s.Color, TrackBar5->Min(), TrackBar5->Max());

  CheckBox1->SetChecked(s.Rands);
  TrackBar1->SetPosition(s.Speed);
  TrackBar2->SetPosition(s.Bright);
  TrackBar3->SetPosition(s.Algoritm);
  TrackBar4->SetPosition(s.Detail);
  TrackBar5->SetPosition(s.Color);
  StaticText3->SetText(FractalCaption(s.Algoritm));
  SetSize(520, 570);
}

void TForm2::TimerTimer() { ++FrameCount; }

void TForm2::Timer2Timer() {
  StaticText5->SetText("FPS " + std::to_string(FrameCount));
  FrameCount = 0;
}

void TForm2::FormKeyDown(WORD& key, UINT /*shiftState*/) {
  if (key != VK_ESCAPE) return;
  key = 0;
  Close();
}

void TForm2::TrackBar1Change() { settings_.Speed = TrackBar1->Position(); }
void TForm2::TrackBar2Change() { settings_.Bright = TrackBar2->Position(); }

void TForm2::TrackBar3Change() {
  const int position = TrackBar3->Position();
  if (position == settings_.Algoritm) return;
  settings_.Algoritm = position;
  StaticText3->SetText(FractalCaption(position));
}

void TForm2::TrackBar4Change() {
  const int position = TrackBar4->Position();
  if (position == settings_.Detail) return;
  settings_.Detail = position;
}

void TForm2::TrackBar5Change() { settings_.Color = TrackBar5->Position(); }
void TForm2::CheckBox1Click() { settings_.Rands = CheckBox1->Checked(); }

void TForm2::Button1Click() {
  const SettingsOutcome saved = SaveSettings(settings_, store_);
  if (!saved.ok) Application::Get().ShowError(saved.message);
}

void TForm2::Button2Click() { Close(); }

bool TForm2::FormCloseQuery() { return true; }

void TForm2::FormClose() {}

}  // namespace velorin::win32
