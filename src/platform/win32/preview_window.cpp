#include "platform/win32/preview_window.h"

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/session.h"
#include "platform/win32/gl_window.h"
#include "platform/win32/password.h"
#include "platform/win32/saver_window.h"
#include "settings/saver_settings.h"

namespace velorin::win32 {

HWND PreviewWindow = nullptr;
std::atomic<std::uint8_t> PreviewQuit{0};

namespace {

// The preview's session and its window's device and OpenGL contexts, used
// on the user-interface thread only. Nothing is released before the process
// ends.
std::unique_ptr<SaverSession> PreviewSession;
GlWindow PreviewGl;

}  // namespace

void RunPreviewMode() {
  const std::string second = __argc > 2 ? __argv[2] : "";
  // A handle travels as a sign-extended 32-bit number.
  HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(StrToIntOrZero(second)));
  int width = kPopupWidth;
  int height = kPopupHeight;
  if (parent != nullptr) {
    if (!IsWindow(parent)) return;
    RECT r = {};
    GetWindowRect(parent, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  PreviewSession = std::make_unique<SaverSession>();
  // Without a window of our own (the area went away meanwhile) the context
  // would be made on the whole screen's device context: stop here instead.
  if (CreatePreviewWindow(width, height, parent) == nullptr) return;

  HANDLE thread = CreateThread(nullptr, 0, PreviewRepaintThread, nullptr, 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

HWND CreatePreviewWindow(int width, int height, HWND parent) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  // A device context of its own: the pixel format is set once per window and
  // must be set on this window, never on the dialog's (another process's)
  // window, which a class sharing its parent's context would reach.
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = PreviewWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kPreviewClassName;
  RegisterClassA(&wc);

  HWND window;
  if (parent != nullptr) {
    window = CreateWindowExA(0, kPreviewClassName, "MySaver", WS_CHILD | WS_VISIBLE | WS_DISABLED,
                             0, 0, width, height, parent, nullptr, instance, nullptr);
  } else {
    window = CreateWindowExA(0, kPreviewClassName, "MySaver", WS_POPUP | WS_VISIBLE, 0, 0, width,
                             height, nullptr, nullptr, instance, nullptr);
    if (window != nullptr) {
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    }
  }
  if (window == nullptr) return nullptr;

  // Fixed settings and a pattern drawn afresh from 1..30; 50 rows whatever
  // the size, the columns in proportion (bounded to the grid's capacity).
  SessionStart start;
  start.settings = PreviewSettings();
  start.rule = SizingRule::Preview;
  start.viewWidth = width;
  start.viewHeight = height;
  start.seed = ClockSeed();
  PreviewSession->Start(start);

  PreviewWindow = window;
  PreviewGl.Attach(window, PreviewSession->State(), 0);
  return window;
}

DWORD WINAPI PreviewRepaintThread(LPVOID) {
  ShowWindow(PreviewWindow, SW_SHOW);
  UpdateWindow(PreviewWindow);
  do {
    InvalidateRect(PreviewWindow, nullptr, FALSE);
    Sleep(40);
  } while (PreviewQuit.load(std::memory_order_relaxed) == 0);
  PostMessageA(PreviewWindow, WM_DESTROY, 0, 0);
  return 0;
}

void PaintPreview() { PreviewGl.Frame(*PreviewSession); }

LRESULT CALLBACK PreviewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // Left invalid on purpose: the next WM_PAINT comes as soon as the
      // queue is empty, so frames follow each other as fast as they draw.
      PaintPreview();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCCREATE:
      return 1;
    case WM_KEYDOWN:
      PreviewQuit.store(VerifySaverPassword(window) ? 1 : 0, std::memory_order_relaxed);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace velorin::win32
