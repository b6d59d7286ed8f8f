/*
 * Fills a window class from the design, then creates the window under the same class name and
 * module handle.
 */
#include "platform/win32/make_window.h"

namespace velorin::win32 {

HWND MakeWindow(const WindowDesign& d) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC | d.classStyle;
  // Procedure, icon, cursor and background stay as the class name's first registration set them; a
  // later design cannot change them.
  wc.lpfnWndProc = d.proc;
  wc.hInstance = instance;
  wc.hIcon = d.icon;
  wc.hCursor = d.cursor;
  wc.hbrBackground = d.background;
  wc.lpszClassName = d.className;
  RegisterClassExA(&wc);  // a second window of the class finds it registered
  return CreateWindowExA(d.exStyle, d.className, d.caption, d.style, d.left, d.top, d.width,
                         d.height, d.parent, nullptr, instance, d.createParam);
}

}  // namespace velorin::win32
