#include "platform/win32/saver_window.h"

#include "app/shell_rules.h"
#include "platform/win32/fpu_guard.h"

namespace velorin::win32 {

namespace {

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

SaverWindow::SaverWindow(SaverSession& session, SettingsStore& store)
    : Form(SaverDesign()), session_(session), store_(store) {
  frameTimer_ = AddTimer(30, [this] { OnFrame(); });
}

void SaverWindow::FormCreate() {
  SessionStart start;
  start.settings =
      LoadOrRecover(store_, [](const std::string& m) { Application::Get().ShowError(m); });
  SetClientSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  start.rule = SizingRule::FullScreen;
  start.viewWidth = ClientWidth();
  start.viewHeight = ClientHeight();
  start.seed = ClockSeed();
  session_.Start(start);

  gl_.Attach(Handle(), start.viewWidth, start.viewHeight, 0);

  GetCursorPos(&lastCursorPos_);
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
}

void SaverWindow::OnFrame() { gl_.Frame(session_); }

void SaverWindow::FormKeyDown(WORD& /*key*/, UINT /*shiftState*/) {
  if (Active()) EndSaver();
}

// The event's own coordinates are not used: the cursor's screen position is.
void SaverWindow::FormMouseMove(UINT /*shiftState*/, int /*x*/, int /*y*/) {
  POINT p = {0, 0};
  GetCursorPos(&p);
  if (IsMouseJump(lastCursorPos_.x, lastCursorPos_.y, p.x, p.y)) {
    EndSaver();
  } else {
    lastCursorPos_ = p;
  }
}

void SaverWindow::EndSaver() {
  ShowCursor(TRUE);
  Close();
}

bool SaverWindow::FormCloseQuery() {
  gl_.Detach();
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  return true;
}

}  // namespace velorin::win32
