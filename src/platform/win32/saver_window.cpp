#include "platform/win32/saver_window.h"

#include <cstring>

#include "platform/win32/fpu_guard.h"
#include "platform/win32/saver_desk.h"
#include "platform/win32/system_library.h"

namespace velorin::win32 {

namespace {

// The display-state power settings: the console's display (Windows 8 and
// later: 0 off, 1 on, 2 dimmed), the monitor-power one that Windows 7 sends
// alone (0 off, 1 on), and the session's own display (Windows 8 and later,
// which differs from the console's in a remote session). The system takes
// any GUID, so each is registered: one that is never sent costs nothing.
struct DisplaySetting {
  GUID guid;
  DisplaySource source;
};
const DisplaySetting kDisplaySettings[] = {
    {{0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}},
     DisplaySource::ConsoleDisplay},
    {{0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}},
     DisplaySource::MonitorPower},
    {{0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}},
     DisplaySource::SessionDisplay},
};
static_assert(sizeof kDisplaySettings / sizeof kDisplaySettings[0] == 3, "one registration each");

DisplayState StateOf(DWORD value) {
  switch (value) {
    case 0: return DisplayState::Off;
    case 2: return DisplayState::Dimmed;
    default: return DisplayState::On;
  }
}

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
  // The saver ends with the main window.
  d.endsApplication = main;
  return d;
}

}  // namespace

SaverWindow::SaverWindow(SaverDesk& desk, const DeskRect& area, SaverSession* session, bool main)
    : Form(SaverDesign(main)), desk_(desk), area_(area), session_(session), main_(main) {
  if (!main_) return;
  // One clock for the desk: the main window's tick draws every window, so
  // that no monitor waits on another's timer when frames run late.
  frameTimer_ = AddTimer(30, [this] { desk_.DrawFrames(); });
  checkTimer_ = AddTimer(USER_TIMER_MINIMUM, [this] {
    checkTimer_->SetEnabled(false);
    desk_.ReadMonitors();
  });
  checkTimer_->SetEnabled(false);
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

void SaverWindow::Clocks(bool drawing, std::int64_t checkInMs) {
  if (frameTimer_ == nullptr) return;
  frameTimer_->SetEnabled(drawing);
  if (checkInMs < 0) {
    checkTimer_->SetEnabled(false);
  } else {
    checkTimer_->Restart(static_cast<UINT>(checkInMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : checkInMs));
  }
}

void SaverWindow::WatchDisplayPower() {
  using Register = void*(WINAPI*)(HANDLE, const GUID*, DWORD);
  const auto reg = SystemFunction<Register>("user32.dll", "RegisterPowerSettingNotification");
  if (reg == nullptr) return;
  // The system sends each one's current state right after.
  for (std::size_t k = 0; k < 3; ++k) {
    powerNotices_[k] = reg(Handle(), &kDisplaySettings[k].guid, DEVICE_NOTIFY_WINDOW_HANDLE);
  }
}

void SaverWindow::StopWatchingDisplayPower() {
  using Unregister = BOOL(WINAPI*)(void*);
  const auto unreg = SystemFunction<Unregister>("user32.dll", "UnregisterPowerSettingNotification");
  for (void*& notice : powerNotices_) {
    if (notice != nullptr && unreg != nullptr) unreg(notice);
    notice = nullptr;
  }
}

bool SaverWindow::PowerNotice(const POWERBROADCAST_SETTING& setting) {
  if (setting.DataLength < sizeof(DWORD)) return false;
  for (const DisplaySetting& known : kDisplaySettings) {
    if (!IsEqualGUID(setting.PowerSetting, known.guid)) continue;
    DWORD value = 0;
    std::memcpy(&value, setting.Data, sizeof value);
    desk_.DisplayNotice(known.source, StateOf(value));
    return true;
  }
  return false;
}

void SaverWindow::FormKeyDown(WORD& /*key*/, UINT /*shiftState*/) {
  if (Active()) desk_.Input({InputKind::Key, {}});
}

// The screen position the message carries (GetMessagePos), not the cursor's
// now: a glide the saver was too slow to follow, handled late, is still a
// glide. Screen coordinates, not the client ones in the message, so that one
// reference serves every monitor's window.
void SaverWindow::FormMouseMove(UINT /*shiftState*/, int /*x*/, int /*y*/) {
  const DWORD pos = GetMessagePos();
  desk_.Input({InputKind::Pointer, {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))}});
}

bool SaverWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      // A click on any monitor's window: people click to wake a screen.
      desk_.Input({InputKind::Button, {}});
      result = 0;
      return true;
    default:
      break;
  }
  if (!main_) return false;
  switch (message) {
    case WM_DISPLAYCHANGE:
      desk_.ReadMonitors();
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE && lParam != 0 &&
          PowerNotice(*reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam))) {
        result = TRUE;
        return true;
      }
      break;
    case WM_SYSCOMMAND:
      // 2 off, 1 low power (still lit), -1 on: a request, not a state. The
      // system's own handling goes on as well, so that the monitor really
      // powers down when it can.
      if ((wParam & 0xFFF0) == SC_MONITORPOWER) desk_.DisplayRequest(lParam == 2);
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
