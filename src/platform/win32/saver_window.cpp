#include "platform/win32/saver_window.h"

#include "app/desk_layout.h"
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
  // Placed on its monitor instead: the primary's window covers the primary
  // display exactly as a centred one would.
  d.centred = false;
  d.visible = true;
  return d;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  auto& areas = *reinterpret_cast<std::vector<RECT>*>(list);
  const RECT& r = info.rcMonitor;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    areas.insert(areas.begin(), r);
  } else {
    areas.push_back(r);
  }
  return TRUE;
}

DeskRect ToDesk(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

std::vector<RECT> MonitorAreas() {
  std::vector<RECT> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&areas));
  if (areas.empty()) {
    areas.push_back(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  }
  return areas;
}

SaverWindow::SaverWindow(SaverSession& session, SettingsStore& store, Desk& desk,
                         const RECT& area, const SaverWindow* main)
    : Form(SaverDesign()), session_(session), store_(store), desk_(desk), area_(area), main_(main) {
  frameTimer_ = AddTimer(30, [this] { OnFrame(); });
  if (IsMain()) desk_.main = this;
  desk_.windows.push_back(this);
}

void SaverWindow::FormCreate() {
  SessionStart start;
  if (IsMain()) {
    start.settings =
        LoadOrRecover(store_, [](const std::string& m) { Application::Get().ShowError(m); });
    start.seed = ClockSeed();
  } else {
    // The same settings and seed: with Random on, the one pattern drawn
    // serves every monitor. Each grid is its own monitor's, and its random
    // draws come before the animation's, so each keeps its own phases.
    start = main_->Started();
    drawsPicture_ = start.settings.Displays != kPrimaryDisplayOnly;
  }
  Place();
  if (!drawsPicture_) {
    frameTimer_->SetEnabled(false);
    return;
  }
  start.rule = SizingRule::FullScreen;
  start.viewWidth = ClientWidth();
  start.viewHeight = ClientHeight();
  started_ = start;
  session_.Start(start);

  gl_.Attach(Handle(), start.viewWidth, start.viewHeight, 0);

  if (!IsMain()) return;
  GetCursorPos(&desk_.lastCursorPos);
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
  if (IsMouseJump(desk_.lastCursorPos.x, desk_.lastCursorPos.y, p.x, p.y)) {
    EndSaver();
  } else {
    desk_.lastCursorPos = p;
  }
}

// Input on any window ends the whole saver: the other windows close first,
// releasing their contexts, then the main one, which ends the program.
void SaverWindow::EndSaver() {
  ShowCursor(TRUE);
  for (SaverWindow* window : desk_.windows) {
    if (window != desk_.main) window->Close();
  }
  if (desk_.main != nullptr) desk_.main->Close();
}

bool SaverWindow::HandleMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT& /*result*/) {
  if (message == WM_DISPLAYCHANGE && IsMain()) FollowDisplays();
  return false;  // the default handling goes on as well
}

void SaverWindow::FollowDisplays() {
  const std::vector<RECT> areas = MonitorAreas();
  std::vector<DeskRect> before, after;
  for (const SaverWindow* window : desk_.windows) before.push_back(ToDesk(window->area_));
  for (const RECT& area : areas) after.push_back(ToDesk(area));
  const DeskChange change = PlanDeskChange(before, after);
  for (int k : change.reshaped) desk_.windows[k]->MoveTo(areas[k]);
  for (int k : change.closed) {
    desk_.windows[k]->Close();
    desk_.windows.erase(desk_.windows.begin() + k);
  }
  for (const DeskRect& r : change.opened) {
    if (desk_.open) desk_.open(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
  }
}

void SaverWindow::Place() {
  SetWindowPos(Handle(), nullptr, area_.left, area_.top, area_.right - area_.left,
               area_.bottom - area_.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaverWindow::MoveTo(const RECT& area) {
  area_ = area;
  Place();
  if (drawsPicture_) gl_.Reshape(session_, ClientWidth(), ClientHeight());
}

bool SaverWindow::FormCloseQuery() {
  gl_.Detach();
  if (!IsMain()) return true;
  FpuTrapMask masked;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  return true;
}

}  // namespace velorin::win32
