// A stand-in for the system's PASSWORD.CPL, for the Wine tests only (never
// shipped). VerifyScreenSavePwd logs its owner window and answers the
// number in VELORIN_TEST_VERIFY (0 when unset). Built with
// -DVELORIN_NO_VERIFY it lacks that function.
//
// While loaded it also watches the program's ShowCursor calls, by replacing
// the program's import-table entry, and logs each call with the display
// count it returns: the cursor count of a process cannot be read from
// outside.
#include <windows.h>

#include <cstdlib>

#include "test_dll_log.h"

namespace {

using ShowCursorFn = int(WINAPI*)(BOOL);
ShowCursorFn RealShowCursor = nullptr;
void** PatchedSlot = nullptr;

int WINAPI WatchedShowCursor(BOOL show) {
  const int count = RealShowCursor(show);
  TestLog("ShowCursor(%d)=%d", show ? 1 : 0, count);
  return count;
}

void WriteSlot(void** slot, void* value) {
  DWORD old = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
}

// The program's import slot that holds user32's ShowCursor.
void** ShowCursorSlot() {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  void* target = reinterpret_cast<void*>(GetProcAddress(user32, "ShowCursor"));
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return nullptr;
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       imp->Name != 0; ++imp) {
    for (auto* slot = reinterpret_cast<void**>(base + imp->FirstThunk); *slot != nullptr; ++slot) {
      if (*slot == target) return slot;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    TestLog("load");
    PatchedSlot = ShowCursorSlot();
    if (PatchedSlot != nullptr) {
      RealShowCursor = reinterpret_cast<ShowCursorFn>(*PatchedSlot);
      WriteSlot(PatchedSlot, reinterpret_cast<void*>(&WatchedShowCursor));
    } else {
      TestLog("ShowCursor not imported");
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    if (PatchedSlot != nullptr) WriteSlot(PatchedSlot, reinterpret_cast<void*>(RealShowCursor));
    TestLog("unload");
  }
  return TRUE;
}

#ifndef VELORIN_NO_VERIFY
extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  char answer[32] = {};
  GetEnvironmentVariableA("VELORIN_TEST_VERIFY", answer, sizeof answer);
  const BOOL result = static_cast<BOOL>(std::strtol(answer, nullptr, 10));
  TestLog("VerifyScreenSavePwd(%llu)=%d", HandleNumber(owner), result);
  return result;
}
#endif
