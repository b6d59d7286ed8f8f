// The one way a window of ours is made: its class, registered on first use
// with a device context of its own (every window of ours that draws keeps
// the pixel format and OpenGL context it set), then the window.
#pragma once

#include <windows.h>

namespace velorin::win32 {

struct WindowDesign {
  const char* className = "";
  WNDPROC proc = DefWindowProcA;
  UINT classStyle = 0;          // beyond CS_OWNDC
  HBRUSH background = nullptr;  // none where the picture covers the window
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  const char* caption = "";
  DWORD style = 0;
  DWORD exStyle = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
  void* createParam = nullptr;  // the creation message's lpCreateParams
};

// Null when the window could not be made (GetLastError tells why).
HWND MakeWindow(const WindowDesign& design);

}  // namespace velorin::win32
