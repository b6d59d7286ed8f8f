#include "platform/win32/saver_window.h"

#include <cstdlib>

#include "platform/win32/fpu_guard.h"

namespace velorin::win32 {

namespace {

// The cursor position at the last mouse check, in screen coordinates.
POINT LastCursorPos = {0, 0};

FormDesign SaverDesign() {
  FormDesign d;
  d.className = "VelorinSaver";
  d.caption = "Velorin";
  d.style = WS_POPUP;  // no border
  d.exStyle = WS_EX_TOPMOST;
  d.background = RGB(0, 0, 0);
  d.keyPreview = true;
  d.centred = true;
  d.visible = true;
  return d;
}

}  // namespace

std::uint64_t ClockSeed() {
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart) ^
         (static_cast<std::uint64_t>(GetTickCount64()) << 32);
}

TForm1::TForm1(SaverSession& session, SettingsStore& store)
    : Form(SaverDesign()), session_(session), store_(store) {
  Timer1 = AddTimer(30, [this] { Timer1Timer(); });
}

void TForm1::FormCreate() {
  SessionStart start;
  const SettingsOutcome loaded = LoadSettings(start.settings, store_);
  if (!loaded.ok) {
    // Recovery after a failed read: tell the user, then go on with what was
    // read and the defaults for the rest, in memory only; the value that
    // failed stays in the registry as it is.
    Application::Get().ShowError(loaded.message);
    ApplyDefaultsFrom(start.settings, loaded.failedField);
  }

  SetClientSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  start.rule = SizingRule::FullScreen;
  start.viewWidth = ClientWidth();
  start.viewHeight = ClientHeight();
  start.seed = ClockSeed();
  session_.Start(start);

  gl_.Attach(Handle(), session_.State(), 0);

  GetCursorPos(&LastCursorPos);
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
}

void TForm1::Timer1Timer() { gl_.Frame(session_); }

void TForm1::FormKeyDown(WORD& /*key*/, UINT /*shiftState*/) {
  if (Active()) EndSaver();
}

void TForm1::FormMouseMove(UINT /*shiftState*/, int /*x*/, int /*y*/) {
  POINT p = {0, 0};
  GetCursorPos(&p);
  if (std::abs(p.x - LastCursorPos.x) > kMouseJumpLimit ||
      std::abs(p.y - LastCursorPos.y) > kMouseJumpLimit) {
    EndSaver();
  } else {
    LastCursorPos = p;
  }
}

void TForm1::EndSaver() {
  ShowCursor(TRUE);
  Close();
}

bool TForm1::FormCloseQuery() {
  gl_.Detach();
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  return true;
}

}  // namespace velorin::win32
