#include "platform/win32/saver_window.h"

#include <cstring>

#include "platform/win32/fpu_guard.h"
#include "platform/win32/saver_desk.h"
#include "platform/win32/system_library.h"

namespace velorin::win32 {

namespace {

// The display-state settings of the power notices (Windows 8 and later, and
// the older one of Windows 7): 0 off, 1 on, 2 dimmed.
const GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID kMonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};
constexpr int kDisplayOff = 0;

FormDesign SaverDesign(bool main) {
  FormDesign d;
  d.className = "VelorinSaver";
  d.caption = "Velorin";
  d.style = WS_POPUP;  // no border
  d.exStyle = WS_EX_TOPMOST;
  d.background = RGB(0, 0, 0);
  d.keyPreview = true;
  // Placed on its monitor instead: the primary's window covers the primary
  // display exactly as a centred one would.
  d.centred = false;
  d.visible = true;
  // Without the main window there is no saver; without another, only its
  // monitor goes uncovered.
  d.reportFailure = main;
  return d;
}

}  // namespace

SaverWindow::SaverWindow(SaverDesk& desk, const DeskRect& area, SaverSession* session, bool main)
    : Form(SaverDesign(main)), desk_(desk), area_(area), session_(session), main_(main) {
  // One clock for the desk: the main window's tick draws every window in
  // turn, so that no monitor waits on another's timer when frames run late.
  if (main_) frameTimer_ = AddTimer(30, [this] { desk_.DrawFrames(); });
}

void SaverWindow::FormCreate() {
  Place();
  if (session_ != nullptr) gl_.Attach(Handle(), area_.width, area_.height, 0);
  if (!main_) return;
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
  WatchDisplayPower();
}

void SaverWindow::WatchDisplayPower() {
  using Register = void*(WINAPI*)(HANDLE, const GUID*, DWORD);
  const auto reg = SystemFunction<Register>("user32.dll", "RegisterPowerSettingNotification");
  if (reg == nullptr) return;
  // The system sends the current state right after; DisplayPowerIs takes it.
  powerNotice_ = reg(Handle(), &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (powerNotice_ == nullptr) powerNotice_ = reg(Handle(), &kMonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void SaverWindow::StopWatchingDisplayPower() {
  if (powerNotice_ == nullptr) return;
  using Unregister = BOOL(WINAPI*)(void*);
  if (const auto unreg = SystemFunction<Unregister>("user32.dll", "UnregisterPowerSettingNotification")) {
    unreg(powerNotice_);
  }
  powerNotice_ = nullptr;
}

// Off: the one frame clock stops and the process waits in its message loop;
// the windows keep what they last showed (or the black of their background
// once something paints over it), and input ends the saver as ever. On or
// dimmed: the clock runs, and the next tick draws.
void SaverWindow::DisplayPowerIs(int state) {
  if (frameTimer_ != nullptr) frameTimer_->SetEnabled(state != kDisplayOff);
}

void SaverWindow::FormKeyDown(WORD& /*key*/, UINT /*shiftState*/) {
  if (Active()) desk_.EndSaver();
}

// The screen position the message carries (GetMessagePos), not the cursor's
// now: a glide the saver was too slow to follow, handled late, is still a
// glide. Screen coordinates, not the client ones in the message, so that one
// reference serves every monitor's window.
void SaverWindow::FormMouseMove(UINT /*shiftState*/, int /*x*/, int /*y*/) {
  const DWORD pos = GetMessagePos();
  desk_.PointerAt({static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))});
}

bool SaverWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!main_) return false;
  switch (message) {
    case WM_DISPLAYCHANGE:
      desk_.FollowDisplays();
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE && lParam != 0) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        if ((IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) ||
             IsEqualGUID(setting->PowerSetting, kMonitorPowerOn)) &&
            setting->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          std::memcpy(&state, setting->Data, sizeof state);
          DisplayPowerIs(static_cast<int>(state));
          result = TRUE;
          return true;
        }
      }
      break;
    case WM_SYSCOMMAND:
      // 2 off, 1 low power (still lit), -1 on. The system's own handling
      // goes on as well, so that the monitor really powers down.
      if ((wParam & 0xFFF0) == SC_MONITORPOWER) DisplayPowerIs(lParam == 2 ? kDisplayOff : 1);
      break;
    default:
      break;
  }
  return false;  // the default handling goes on as well
}

void SaverWindow::Place() {
  SetWindowPos(Handle(), nullptr, area_.x, area_.y, area_.width, area_.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaverWindow::MoveTo(const DeskRect& area, SaverSession* session) {
  area_ = area;
  Place();
  if (session != nullptr) gl_.Reshape(*session, ClientWidth(), ClientHeight());
}

bool SaverWindow::FormCloseQuery() {
  gl_.Detach();
  if (!main_) return true;
  StopWatchingDisplayPower();
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  return true;
}

}  // namespace velorin::win32
