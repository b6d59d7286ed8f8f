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

std::int64_t DeskNowMs() { return static_cast<std::int64_t>(GetTickCount64()); }

SaverDesk::~SaverDesk() {
  ending_ = true;
  desk_.Close();
}

bool SaverDesk::Start(const SaverSettings& settings, std::uint64_t seed) {
  if (!desk_.Start(settings, seed, DeskMonitors())) return false;
  Decide();
  return true;
}

// The desk's main window is the primary's: the one owner of that fact.
SaverWindow* SaverDesk::Main() const { return WindowOf(desk_.MainWindow()); }

DeskWindow SaverDesk::OpenWindow(const DeskRect& rect, SaverSession* session, bool main) {
  SaverWindow* window = Application::Get().CreateForm<SaverWindow>(*this, rect, session, main);
  // 0: the main one has said why; a secondary's monitor stays uncovered.
  return reinterpret_cast<DeskWindow>(window);
}

void SaverDesk::MoveWindow(DeskWindow window, const DeskRect& rect, SaverSession* session) {
  WindowOf(window)->MoveTo(rect, session);
}

void SaverDesk::CloseWindow(DeskWindow window) {
  // Its context released, then the form freed: a monitor that comes and
  // goes all night leaves nothing behind.
  Application::Get().DestroyForm(WindowOf(window));
}

DeskPoint SaverDesk::Cursor() {
  POINT p = {0, 0};
  GetCursorPos(&p);
  return {p.x, p.y};
}

WindowFacts SaverDesk::FactsOf(DeskWindow window) const {
  const SaverWindow* w = WindowOf(window);
  WindowFacts facts;
  facts.picture = w->HasPicture();
  // A topmost popup over its monitor: the system tells of no window that
  // covers it, so only the display's state hides it.
  facts.seen = true;
  facts.minimised = IsIconic(w->Handle()) != FALSE;
  return facts;
}

void SaverDesk::Decide() {
  SaverWindow* main = Main();
  if (ending_ || main == nullptr) return;
  const std::int64_t now = DeskNowMs();
  const bool drawing =
      desk_.AnythingToDraw(power_.Lit(now), [this](DeskWindow w) { return FactsOf(w); });
  const std::int64_t wake =
      NextWake(false, 0, {power_.NextChange(now), desk_.NextMonitorsRead()});
  main->Clocks(drawing, wake < 0 ? -1 : wake - now);
}

void SaverDesk::ReadMonitors() {
  if (ending_) return;
  const std::size_t followed = desk_.LayoutsFollowed();
  desk_.MonitorsRead(DeskMonitors(), DeskNowMs());
  if (desk_.LayoutsFollowed() != followed) AfterLayoutFollowed();
  Decide();
}

void SaverDesk::AfterLayoutFollowed() {
  if (SaverWindow* main = Main()) {
    SetForegroundWindow(main->Handle());
    SetActiveWindow(main->Handle());
  }
}

void SaverDesk::DrawFrames() {
  if (ending_) return;
  desk_.Tick(
      power_.Lit(DeskNowMs()), [this](DeskWindow w) { return FactsOf(w); },
      // Its black windows have no picture, so the desk draws none of them.
      [](DeskWindow w, SaverSession* session) { return session && WindowOf(w)->Draw(*session); },
      [](DeskWindow w) { WindowOf(w)->Swap(); });
}

void SaverDesk::Input(const DeskInput& input) {
  if (ending_) return;
  const std::size_t followed = desk_.LayoutsFollowed();
  const bool ends = desk_.InputEnds(input, DeskMonitors, DeskNowMs());
  if (ends) {
    EndSaver();
    return;
  }
  if (desk_.LayoutsFollowed() != followed) AfterLayoutFollowed();
  // A reading that found a layout waiting to hold wakes the desk to read
  // again.
  if (input.kind == InputKind::Pointer) Decide();
}

void SaverDesk::DisplayNotice(DisplaySource source, DisplayState state) {
  power_.Notice(source, state);
  Decide();
}

void SaverDesk::DisplayRequest(bool off) {
  power_.Requested(off, DeskNowMs());
  Decide();
}

void SaverDesk::EndSaver() {
  if (ending_) return;
  ending_ = true;
  ShowCursor(TRUE);
  for (std::size_t k = desk_.Monitors(); k-- > 1;) {
    if (desk_.WindowOf(k) != 0) WindowOf(desk_.WindowOf(k))->Close();
  }
  if (SaverWindow* main = Main()) main->Close();
}

}  // namespace velorin::win32
