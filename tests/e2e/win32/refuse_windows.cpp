// A window hook for the Wine tests only (never shipped): refuses to create
// the top-level windows of the class that VELORIN_TEST_REFUSE_CLASS names,
// so that a test sees what the saver does when its window cannot be made.
#include <windows.h>

#include <cstring>

#include "test_dll_log.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK RefuseProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    char refused[64] = {};
    char name[64] = {};
    const bool named = GetEnvironmentVariableA("VELORIN_TEST_REFUSE_CLASS", refused, sizeof refused) > 0;
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (named && (create->style & WS_CHILD) == 0 && GetClassNameA(window, name, sizeof name) > 0 &&
        std::strcmp(name, refused) == 0) {
      TestLog("refused %s", name);
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
