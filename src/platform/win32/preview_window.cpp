#include "platform/win32/preview_window.h"

#include <atomic>
#include <cstdint>

#include "app/session.h"
#include "app/shell_rules.h"
#include "platform/win32/gl_window.h"
#include "platform/win32/make_window.h"
#include "platform/win32/password.h"
#include "settings/saver_settings.h"

namespace velorin::win32 {

namespace {

// The popup's size when no preview area is given.
constexpr int kPopupWidth = 640;
constexpr int kPopupHeight = 480;

// Everything the preview holds, owned by RunPreviewMode for the whole run;
// the window procedure reaches it through the window, the repaint thread
// through its parameter. Nothing is released before the process ends.
struct Preview {
  explicit Preview(WorkerPool& pool) : session(pool) {}

  // Written once before the repaint thread starts.
  HWND window = nullptr;
  // 1 once a key was allowed to end the preview (PreviewQuit); written by
  // the window procedure, read by the repaint thread.
  std::atomic<std::uint8_t> quit{0};
  // Used on the user-interface thread only.
  SaverSession session;
  GlWindow gl;
};

Preview* Of(HWND window) {
  return reinterpret_cast<Preview*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Whether the picture can be seen: the window and every ancestor shown (the
// display dialog's included), and the dialog not minimised.
bool Seen(HWND window) {
  return IsWindowVisible(window) && !IsIconic(GetAncestor(window, GA_ROOT));
}

LRESULT CALLBACK PreviewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(
                            reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      return 1;
    case WM_PAINT:
      if (!Seen(window)) {
        // Nobody sees it: no frame, and validated, or WM_PAINT would come
        // again at once. The repaint thread's next invalidation looks again.
        ValidateRect(window, nullptr);
        return 0;
      }
      // Validated: the next frame comes with the repaint thread's next
      // invalidation, 40 ms on, so the small picture moves at the same pace
      // on every machine instead of taking a whole core.
      {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        if (Preview* p = Of(window)) p->gl.Frame(p->session);
        EndPaint(window, &paint);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
      if (Preview* p = Of(window)) {
        p->quit.store(VerifySaverPassword(window) ? 1 : 0, std::memory_order_relaxed);
      }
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

// Invalidates the window every 40 ms until a key may end the preview, then
// posts WM_DESTROY to it. No OpenGL, grid, settings or random source here.
DWORD WINAPI RepaintThread(LPVOID parameter) {
  Preview& p = *static_cast<Preview*>(parameter);
  ShowWindow(p.window, SW_SHOW);
  UpdateWindow(p.window);
  do {
    // A picture nobody sees is not asked for at all.
    if (Seen(p.window)) InvalidateRect(p.window, nullptr, FALSE);
    Sleep(40);
  } while (p.quit.load(std::memory_order_relaxed) == 0);
  PostMessageA(p.window, WM_DESTROY, 0, 0);
  return 0;
}

// The window, the fixed settings, the grid and the OpenGL context. Null when
// the window could not be made.
HWND CreatePreviewWindow(Preview& p, int width, int height, HWND area) {
  WindowDesign d;
  // A device context of its own: the pixel format is set once per window and
  // must be set on this window, never on the dialog's (another process's)
  // window, which a class sharing its parent's context would reach.
  d.className = "VelorinPreview";
  d.proc = PreviewWindowProc;
  d.caption = "MySaver";
  d.width = width;
  d.height = height;
  d.createParam = &p;
  if (area != nullptr) {
    d.style = WS_CHILD | WS_VISIBLE | WS_DISABLED;
    d.parent = area;
  } else {
    d.style = WS_POPUP | WS_VISIBLE;
  }
  HWND window = MakeWindow(d);
  if (window == nullptr) return nullptr;
  if (area == nullptr) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  }

  // Fixed settings and a pattern drawn afresh from 1..30; 50 rows whatever
  // the size, the columns in proportion (bounded to the grid's capacity).
  SessionStart start;
  start.settings = PreviewSettings();
  start.rule = SizingRule::Preview;
  start.viewWidth = width;
  start.viewHeight = height;
  start.seed = ClockSeed();
  p.session.Start(start);

  p.window = window;
  p.gl.Attach(window, width, height, 0);
  return window;
}

}  // namespace

void RunPreviewMode(HWND area, WorkerPool& pool) {
  int width = kPopupWidth;
  int height = kPopupHeight;
  if (area != nullptr) {
    if (!IsWindow(area)) return;
    RECT r = {};
    GetWindowRect(area, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  // Lives until the process ends: the repaint thread may still be asleep
  // when the loop ends.
  static Preview preview(pool);
  // Without a window of our own (the area went away meanwhile) the context
  // would be made on the whole screen's device context: stop here instead.
  if (CreatePreviewWindow(preview, width, height, area) == nullptr) return;

  HANDLE thread = CreateThread(nullptr, 0, RepaintThread, &preview, 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace velorin::win32
