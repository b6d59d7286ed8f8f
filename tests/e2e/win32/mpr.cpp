// A stand-in for the system's MPR.DLL, for the Wine tests only (never
// shipped): PwdChangePasswordA logs what it was given.
#include <windows.h>

#include "test_dll_log.h"

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND parent,
                                                                 DWORD reserved1,
                                                                 LPVOID reserved2) {
  TestLog("PwdChangePasswordA(%s,%llu,%lu,%llu)", provider != nullptr ? provider : "(null)",
          HandleNumber(parent), static_cast<unsigned long>(reserved1),
          static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(reserved2)));
  return 0;
}
