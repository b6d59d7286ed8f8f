/*
 * Runs windows as form objects on one message loop. Realize makes a form's window, runs FormCreate
 * and starts its timers; Run then shows each form that ends the application and pumps messages,
 * offering keys to PreviewKey and TabKey before they are dispatched. WindowProc finds the form
 * through the pointer kept in the window's user data and hands the message to Dispatch, which asks
 * the form's HandleMessage first. The shared state is handle_: set at WM_NCCREATE, cleared at
 * WM_NCDESTROY, and read by the timers through a pointer, so a null there means no window exists.
 */
#include "platform/win32/forms.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/make_window.h"
#include "platform/win32/system_library.h"

namespace velorin::win32 {

namespace {

// The frame AdjustWindowRectEx gives, plus the form's own border.
RECT OuterRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int borderWidth) {
  // The frame grows outwards from (0, 0), so left and top usually come back negative and callers
  // must take differences. A 320 x 240 client with a border of 2 enters as 324 x 244.
  RECT r = {0, 0, clientWidth + 2 * borderWidth, clientHeight + 2 * borderWidth};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return r;
}

// Systems before Windows 10 1607 lack the per-thread switch; there the
// window keeps the process's awareness.
void MakeThreadDpiUnaware() {
  using SetContext = void*(WINAPI*)(void*);
  const auto set = SystemFunction<SetContext>("user32.dll", "SetThreadDpiAwarenessContext");
  if (set != nullptr) set(reinterpret_cast<void*>(static_cast<INT_PTR>(-1)));  // UNAWARE
}

}  // namespace

Application& Application::Get() {
  static Application app;
  return app;
}

bool Application::Realize(Form& form) {
  form.CreateHandle(instance_);
  if (form.Handle() == nullptr) {
    // Without its window a form would set up OpenGL on the whole screen's
    // device context; nothing of it runs.
    if (!form.Design().reportFailure) return false;
    // Read before anything else here, as later system calls can replace the thread's last error.
    const DWORD error = GetLastError();
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof text, nullptr);
    std::string reason = text;
    // System messages end in a line break, which would split the sentence in the box.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
      reason.pop_back();
    }
    // The buffer stays empty when the system has no text for the code, so the bare number is
    // shown.
    if (reason.empty()) reason = "error " + std::to_string(error);
    ShowError("Cannot create the window \"" + form.Design().caption + "\": " + reason);
    return false;
  }
  // Creation runs to its end before any tick: the form's timers start after
  // FormCreate, so no frame is drawn while an error box of FormCreate waits.
  form.FormCreate();
  form.StartTimers();
  if (form.Design().visible && !form.Design().endsApplication) form.Show();
  return true;
}

void Application::Run() {
  bool running = false;
  for (auto& form : forms_) {
    if (!form->Design().endsApplication || form->Handle() == nullptr) continue;
    running = true;
    if (form->Design().visible) form->Show();
  }
  // With no main form open, nothing closing later would post the quit message, and GetMessageA
  // could wait forever.
  if (!running) return;
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop on
  // both.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (PreviewKey(msg)) continue;
    if (TabKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Key preview: a form that asks for it sees a key meant for one of its
// controls first, and may swallow it.
bool Application::PreviewKey(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  if (top == nullptr || top == msg.hwnd) return false;  // the form gets it anyway
  for (auto& form : forms_) {
    if (form->Handle() != top || !form->Design().keyPreview) continue;
    WORD key = static_cast<WORD>(msg.wParam);
    form->FormKeyDown(key, 0);
    // A swallowed key is neither translated nor dispatched, so no WM_CHAR follows it either.
    if (key == 0) return true;
    // The handler may also put another key in place of the first; the control then receives that
    // one.
    msg.wParam = key;
    return false;
  }
  return false;
}

// Tab and Shift+Tab move the focus through a form's controls.
bool Application::TabKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  if (top == nullptr || top == msg.hwnd) return false;
  const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  HWND next = GetNextDlgTabItem(top, msg.hwnd, back ? TRUE : FALSE);
  if (next != nullptr) SetFocus(next);
  // The key is consumed even when no next control exists, so a focused control never gets a tab
  // character.
  return true;
}

// Only requests the end: Run leaves its loop once GetMessageA reaches WM_QUIT, so the caller still
// returns normally.
void Application::Terminate() { PostQuitMessage(0); }

// An unknown or null pointer is ignored. The iterator is held across Close, so a form's
// FormCloseQuery and FormClose must not add or remove forms. FormCloseQuery can refuse the close,
// but the erase frees the form regardless and its destructor then removes the window.
void Application::DestroyForm(Form* form) {
  auto it = std::find_if(forms_.begin(), forms_.end(),
                         [form](const std::unique_ptr<Form>& f) { return f.get() == form; });
  if (it == forms_.end()) return;
  form->Close();
  forms_.erase(it);  // a window its close left standing goes with the form
}

void Application::DestroyForms() {
  while (!forms_.empty()) DestroyForm(forms_.back().get());
}

void Application::ShowError(const std::string& message) {
  MessageBoxA(GetActiveWindow(), message.c_str(), title_.c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Before Start only the flag is recorded, and Start acts on it later. The owner is a pointer to
  // the form's handle_, so it follows the window's creation and destruction.
  if (!started_ || *owner_ == nullptr) return;
  if (enabled_) {
    SetTimer(*owner_, id_, interval_, nullptr);
  } else {
    KillTimer(*owner_, id_);
  }
}

void Timer::Restart(UINT interval) {
  interval_ = interval;
  enabled_ = true;
  // SetTimer with the same window and id replaces the running timer, so no KillTimer is needed and
  // the count begins anew.
  if (started_ && *owner_ != nullptr) SetTimer(*owner_, id_, interval_, nullptr);
}

void Timer::Start() {
  started_ = true;
  if (enabled_ && *owner_ != nullptr) SetTimer(*owner_, id_, interval_, nullptr);
}

Form::~Form() {
  if (handle_ != nullptr) {
    // The derived form is already destroyed at this point. With the pointer cleared, WindowProc
    // passes the messages sent by DestroyWindow to the default handler instead of into a
    // half-destroyed object.
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  // Brush and font are deleted after the window, since it and its controls paint with them.
  if (backgroundBrush_ != nullptr) DeleteObject(backgroundBrush_);
  if (font_ != nullptr) DeleteObject(font_);
}

Timer* Form::AddTimer(UINT interval, std::function<void()> onTimer) {
  // Timers are never removed, so size plus one stays unique within the form: the first gets 1, the
  // second 2. A timer must be added by the end of FormCreate, because StartTimers runs once and a
  // later one would never be started.
  const UINT_PTR id = timers_.size() + 1;
  // Each timer has its own allocation, so the pointer handed out survives growth of the vector.
  timers_.emplace_back(new Timer(&handle_, id, interval, std::move(onTimer)));
  return timers_.back().get();
}

void Form::StartTimers() {
  for (auto& timer : timers_) timer->Start();
}

void Form::CreateHandle(HINSTANCE instance) {
  backgroundBrush_ = CreateSolidBrush(design_.background);
  // Must come before the measuring and the creation below: a window takes its DPI awareness from
  // the thread that creates it.
  if (design_.systemScaled) MakeThreadDpiUnaware();
  const RECT r = OuterRect(design_.clientWidth, design_.clientHeight, design_.style,
                           design_.exStyle, design_.borderWidth);
  WindowDesign w;
  w.className = design_.className;
  w.proc = &Form::WindowProc;
  w.classStyle = CS_DBLCLKS;
  w.background = backgroundBrush_;
  w.icon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  w.cursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  w.caption = design_.caption.c_str();
  // Kept hidden whatever the design says, so that nothing appears before FormCreate has finished;
  // Show reveals it.
  w.style = design_.style & ~WS_VISIBLE;
  w.exStyle = design_.exStyle;
  w.left = CW_USEDEFAULT;
  w.top = CW_USEDEFAULT;
  w.width = r.right - r.left;
  w.height = r.bottom - r.top;
  w.createParam = this;
  MakeWindow(w);  // WM_NCCREATE sets handle_
  if (handle_ != nullptr && !controls_.empty()) CreateControls(instance);
}

void Form::CreateControls(HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  // Registers the common control classes, without which creating a slider, for example, can fail.
  InitCommonControlsEx(&icc);
  if (!design_.fontFace.empty()) {
    // A negative height asks for the character height rather than the cell height, so 13 is passed
    // as -13.
    font_ = CreateFontA(-design_.fontHeight, 0, 0, 0, design_.fontWeight, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, design_.fontFace.c_str());
  }
  int id = 100;
  for (auto& control : controls_) control->CreateHandle(handle_, id++, instance, font_);
}

Control* Form::ControlOf(HWND window) const {
  // lParam is null for a menu command or the window's own scroll bar; without this test it would
  // match a control whose handle is null.
  if (window == nullptr) return nullptr;
  for (auto& control : controls_) {
    if (control->Handle() == window) return control.get();
  }
  return nullptr;
}

// The control that had the focus when the form was left gets it back; the
// first in tab order when there is none.
void Form::RestoreFocus() {
  // The remembered window may have been destroyed since, so it counts only while it is still a
  // child of this form.
  HWND target = focused_ != nullptr && IsChild(handle_, focused_) ? focused_ : nullptr;
  if (target == nullptr) target = GetNextDlgTabItem(handle_, nullptr, FALSE);
  if (target != nullptr) SetFocus(target);
}

int Form::ClientWidth() const {
  RECT r = {};
  GetClientRect(handle_, &r);
  return r.right - r.left;
}

int Form::ClientHeight() const {
  RECT r = {};
  GetClientRect(handle_, &r);
  return r.bottom - r.top;
}

void Form::SetClientSize(int width, int height) {
  // Uses the window's present styles, not the design's, so a style changed since creation is
  // measured correctly.
  const RECT r =
      OuterRect(width, height, static_cast<DWORD>(GetWindowLongPtrA(handle_, GWL_STYLE)),
                static_cast<DWORD>(GetWindowLongPtrA(handle_, GWL_EXSTYLE)), design_.borderWidth);
  SetSize(r.right - r.left, r.bottom - r.top);
}

void Form::SetSize(int width, int height) {
  SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The form's border: a band of its colour between the frame and the client area.
void Form::PaintBorder() {
  RECT window = {};
  GetWindowRect(handle_, &window);
  POINT origin = {0, 0};
  ClientToScreen(handle_, &origin);
  RECT client = {};
  GetClientRect(handle_, &client);
  // A window DC counts from the window's outer corner, so the client rectangle is shifted there.
  // With the window at (100, 100) and the client origin at (110, 132), a 320 x 240 client becomes
  // (10, 32)-(330, 272); a border of 2 makes the band (8, 30)-(332, 274).
  OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  RECT band = client;
  InflateRect(&band, design_.borderWidth, design_.borderWidth);
  HDC dc = GetWindowDC(handle_);
  // Cutting the client area out of the clip region leaves only the ring to fill, so the picture is
  // not painted over.
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  FillRect(dc, &band, backgroundBrush_);
  ReleaseDC(handle_, dc);
}

void Form::Show() {
  if (handle_ == nullptr) return;
  if (design_.centred) {
    RECT w = {};
    GetWindowRect(handle_, &w);
    const int width = w.right - w.left;
    const int height = w.bottom - w.top;
    // Centred on the monitor that holds the cursor (on a desk of several,
    // where the user is); a form larger than it keeps its title bar on it.
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // The primary screen's size stands in if the monitor query fails.
    RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      area = monitor.rcMonitor;
    }
    // On a monitor spanning 1920 to 3840, a form 400 wide lands at 1920 + 760 = 2680. One 2000
    // wide would give -40, which is raised to 0, so it starts at 1920.
    const int left = area.left + std::max(0L, (area.right - area.left - width) / 2);
    const int top = area.top + std::max(0L, (area.bottom - area.top - height) / 2);
    SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
  UpdateWindow(handle_);
}

void Form::Close() {
  if (handle_ == nullptr || closing_) return;
  if (!FormCloseQuery()) return;
  // Set before FormClose so that a nested Close returns at once, and so that WM_DESTROY leaves the
  // Terminate call to this method.
  closing_ = true;
  FormClose();
  DestroyWindow(handle_);  // WM_NCDESTROY clears handle_
  if (design_.endsApplication) Application::Get().Terminate();
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCDESTROY clears handle_ below, yet the default handler at the end still needs the window.
  HWND window = handle_;
  LRESULT result = 0;
  // A form that returns true for a message also skips the layer's work on it, including the
  // clean-up at WM_DESTROY and WM_NCDESTROY.
  if (HandleMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_COMMAND:
      if (Control* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
        control->Notify(message, wParam);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // Static texts, check boxes and sliders show on the form's colour.
      if (ControlOf(reinterpret_cast<HWND>(lParam)) != nullptr) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, design_.background);
        return reinterpret_cast<LRESULT>(backgroundBrush_);
      }
      break;
    case WM_NCCALCSIZE:
      if (design_.borderWidth > 0) {
        const LRESULT r = DefWindowProcA(window, message, wParam, lParam);
        // The first rectangle is the client area in both forms of lParam.
        auto* client = reinterpret_cast<RECT*>(lParam);
        // The default handler has already taken off the frame; this takes the border off each
        // side, matching the two border widths OuterRect added.
        InflateRect(client, -design_.borderWidth, -design_.borderWidth);
        return r;
      }
      break;
    case WM_NCPAINT:
      if (design_.borderWidth > 0) {
        DefWindowProcA(window, message, wParam, lParam);
        PaintBorder();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Noted while a child still holds the focus. On reactivation the default handler focuses
        // the form itself, and the resulting WM_SETFOCUS leads to RestoreFocus.
        if (focus != nullptr && IsChild(window, focus)) focused_ = focus;
      }
      break;
    case WM_SETFOCUS:
      if (!controls_.empty()) {
        RestoreFocus();
        return 0;
      }
      break;
    case WM_TIMER:
      for (auto& timer : timers_) {
        if (timer->id_ == wParam) {
          // KillTimer does not remove a WM_TIMER already queued, so a tick can arrive after
          // disabling and is dropped here.
          if (timer->enabled_) timer->onTimer_();
          return 0;
        }
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(wParam);
      FormKeyDown(key, 0);
      if (message == WM_KEYDOWN || key == 0) return 0;
      break;  // system keys keep their default meaning (Alt+F4, ...)
    }
    case WM_MOUSEMOVE:
      // The casts to short keep the sign: with the mouse captured left of the window, 0xFFFF reads
      // as -1, not 65535.
      FormMouseMove(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                    static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_CLOSE:
      Close();
      // Returning 0 keeps the default handler from destroying a window whose FormCloseQuery
      // refused.
      return 0;
    case WM_DESTROY:
      for (auto& timer : timers_) KillTimer(window, timer->id_);
      // Destroyed from outside (not by Close): the main form still ends the loop.
      if (!closing_ && design_.endsApplication) Application::Get().Terminate();
      break;
    case WM_NCDESTROY:
      // The child windows are already gone by this message, so the controls are told to drop
      // theirs.
      for (auto& control : controls_) control->Destroyed();
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* form = static_cast<Form*>(create->lpCreateParams);
    // Stored before creation returns, because messages sent during creation, such as
    // WM_NCCALCSIZE, already go through Dispatch.
    form->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no form is
  // attached yet.
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return form->Dispatch(message, wParam, lParam);
}

}  // namespace velorin::win32
