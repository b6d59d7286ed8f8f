// A stand-in for opengl32.dll, for the Wine tests only (never shipped): it
// logs "load" when a process loads it and exports nothing, so a saver that
// takes its GL functions from it cannot start.
#include <windows.h>

#include "test_dll_log.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) TestLog("load");
  return TRUE;
}
