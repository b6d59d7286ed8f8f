#include "platform/win32/saver_desk.h"

#include "platform/win32/forms.h"
#include "platform/win32/saver_window.h"

namespace velorin::win32 {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  reinterpret_cast<std::vector<DeskRect>*>(list)->push_back(
      {r.left, r.top, r.right - r.left, r.bottom - r.top, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

SaverWindow* WindowOf(DeskWindow window) { return reinterpret_cast<SaverWindow*>(window); }

}  // namespace

std::vector<DeskRect> DeskMonitors() {
  std::vector<DeskRect> reported;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&reported));
  DeskRect screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                  GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), true};
  if (screen.width <= 0 || screen.height <= 0) {
    screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), true};
  }
  return ChooseMonitors(reported, screen);
}

SaverDesk::~SaverDesk() {
  ending_ = true;
  desk_.Close();
}

bool SaverDesk::Start(const SaverSettings& settings, std::uint64_t seed) {
  return desk_.Start(settings, seed, DeskMonitors());
}

DeskWindow SaverDesk::OpenWindow(const DeskRect& rect, SaverSession* session, bool main) {
  SaverWindow* window = Application::Get().CreateForm<SaverWindow>(*this, rect, session, main);
  if (window == nullptr) return 0;  // the main one has said why; a secondary's monitor stays uncovered
  if (main) main_ = window;
  return reinterpret_cast<DeskWindow>(window);
}

void SaverDesk::MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) {
  WindowOf(window)->MoveTo(rect, session);
}

void SaverDesk::CloseWindow(DeskWindow window) {
  SaverWindow* form = WindowOf(window);
  if (form == main_) main_ = nullptr;
  // Its context released, then the form freed: a monitor that comes and
  // goes all night leaves nothing behind.
  Application::Get().DestroyForm(form);
}

DeskPoint SaverDesk::Cursor() {
  POINT p = {0, 0};
  GetCursorPos(&p);
  return {p.x, p.y};
}

void SaverDesk::FollowDisplays() {
  if (ending_) return;
  desk_.Change(DeskMonitors());
  // A closed window may have handed the activation to another program,
  // where a key would no longer reach the saver.
  if (main_ != nullptr) {
    SetForegroundWindow(main_->Handle());
    SetActiveWindow(main_->Handle());
  }
}

void SaverDesk::DrawFrames() {
  desk_.ForEachPicture([](DeskWindow window, SaverSession& session) { WindowOf(window)->Frame(session); });
}

void SaverDesk::PointerAt(POINT p) {
  if (!ending_ && desk_.PointerAt({p.x, p.y})) EndSaver();
}

void SaverDesk::EndSaver() {
  if (ending_) return;
  ending_ = true;
  ShowCursor(TRUE);
  for (std::size_t k = desk_.Monitors(); k-- > 1;) {
    if (desk_.WindowOf(k) != 0) WindowOf(desk_.WindowOf(k))->Close();
  }
  if (main_ != nullptr) main_->Close();
}

}  // namespace velorin::win32
