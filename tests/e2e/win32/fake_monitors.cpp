// A window hook for the Wine tests only (never shipped): once loaded into
// velorin.scr's process (by the hook's first call there), it points the
// saver's imports of the user32 monitor functions at answers read from the
// file that VELORIN_TEST_MONITORS names, so that a test can change the
// monitors under a running saver, which Wine itself cannot.
//
// The file holds one monitor a line, "X Y WIDTH HEIGHT" in virtual-screen
// coordinates, the primary first; it is read again on every call. With no
// file, or no monitor in it, every call goes to the system as before.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_dll_log.h"

namespace {

// Handles of our own monitors: the k-th listed is kFirst + k.
const UINT_PTR kFirst = 0x7E5A0000;

std::vector<RECT> Listed() {
  std::vector<RECT> list;
  char path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("VELORIN_TEST_MONITORS", path, sizeof path) == 0) return list;
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return list;
  long x, y, w, h;
  while (std::fscanf(f, "%ld %ld %ld %ld", &x, &y, &w, &h) == 4) list.push_back(RECT{x, y, x + w, y + h});
  std::fclose(f);
  return list;
}

HMONITOR HandleOf(size_t k) { return reinterpret_cast<HMONITOR>(kFirst + k); }
// The index of one of our handles in `list`, or -1.
int IndexOf(HMONITOR m, const std::vector<RECT>& list) {
  const UINT_PTR v = reinterpret_cast<UINT_PTR>(m);
  return v >= kFirst && v < kFirst + list.size() ? static_cast<int>(v - kFirst) : -1;
}

HMONITOR ByFlags(const std::vector<RECT>& list, DWORD flags, POINT point) {
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  size_t best = 0;
  long long bestDistance = -1;
  for (size_t k = 0; k < list.size(); ++k) {
    const RECT& r = list[k];
    const long dx = point.x < r.left ? r.left - point.x : point.x >= r.right ? point.x - r.right + 1 : 0;
    const long dy = point.y < r.top ? r.top - point.y : point.y >= r.bottom ? point.y - r.bottom + 1 : 0;
    const long long d = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return HandleOf(best);
}

decltype(&EnumDisplayMonitors) realEnumDisplayMonitors = EnumDisplayMonitors;
decltype(&GetMonitorInfoA) realGetMonitorInfoA = GetMonitorInfoA;
decltype(&GetMonitorInfoW) realGetMonitorInfoW = GetMonitorInfoW;
decltype(&MonitorFromPoint) realMonitorFromPoint = MonitorFromPoint;
decltype(&MonitorFromRect) realMonitorFromRect = MonitorFromRect;
decltype(&MonitorFromWindow) realMonitorFromWindow = MonitorFromWindow;
decltype(&GetSystemMetrics) realGetSystemMetrics = GetSystemMetrics;

BOOL WINAPI FakeEnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  const std::vector<RECT> list = Listed();
  if (list.empty() || dc != nullptr) return realEnumDisplayMonitors(dc, clip, proc, data);
  TestLog("listed %u", static_cast<unsigned>(list.size()));
  for (size_t k = 0; k < list.size(); ++k) {
    RECT r = list[k];
    if (clip != nullptr && !IntersectRect(&r, &list[k], clip)) continue;
    if (!proc(HandleOf(k), nullptr, &r, data)) break;
  }
  return TRUE;
}

// MONITORINFO, or MONITORINFOEX[AW] when the size says so.
template <typename Info, typename Real>
BOOL FakeInfo(HMONITOR m, Info* info, Real real) {
  const std::vector<RECT> list = Listed();
  const int k = IndexOf(m, list);
  if (k < 0 || info == nullptr) return real(m, reinterpret_cast<LPMONITORINFO>(info));
  if (info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = list[k];
  info->rcWork = list[k];
  info->dwFlags = k == 0 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize >= sizeof(Info)) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\DISPLAY%d", k + 1);
    for (size_t i = 0; i < sizeof info->szDevice / sizeof info->szDevice[0]; ++i) {
      info->szDevice[i] = name[i];
      if (name[i] == 0) break;
    }
  }
  return TRUE;
}

BOOL WINAPI FakeGetMonitorInfoA(HMONITOR m, LPMONITORINFO info) {
  return FakeInfo(m, reinterpret_cast<MONITORINFOEXA*>(info), realGetMonitorInfoA);
}
BOOL WINAPI FakeGetMonitorInfoW(HMONITOR m, LPMONITORINFO info) {
  return FakeInfo(m, reinterpret_cast<MONITORINFOEXW*>(info), realGetMonitorInfoW);
}
HMONITOR FakeFromRect(const std::vector<RECT>& list, const RECT& r, DWORD flags) {
  long long bestArea = 0;
  int best = -1;
  for (size_t k = 0; k < list.size(); ++k) {
    RECT common;
    if (!IntersectRect(&common, &list[k], &r)) continue;
    const long long area = static_cast<long long>(common.right - common.left) * (common.bottom - common.top);
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(k);
    }
  }
  if (best >= 0) return HandleOf(best);
  return ByFlags(list, flags, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

HMONITOR WINAPI FakeMonitorFromPoint(POINT p, DWORD flags) {
  const std::vector<RECT> list = Listed();
  if (list.empty()) return realMonitorFromPoint(p, flags);
  for (size_t k = 0; k < list.size(); ++k) {
    if (PtInRect(&list[k], p)) return HandleOf(k);
  }
  return ByFlags(list, flags, p);
}
HMONITOR WINAPI FakeMonitorFromRect(LPCRECT r, DWORD flags) {
  const std::vector<RECT> list = Listed();
  if (list.empty() || r == nullptr) return realMonitorFromRect(r, flags);
  return FakeFromRect(list, *r, flags);
}
HMONITOR WINAPI FakeMonitorFromWindow(HWND w, DWORD flags) {
  const std::vector<RECT> list = Listed();
  RECT r;
  if (list.empty() || !GetWindowRect(w, &r)) return realMonitorFromWindow(w, flags);
  return FakeFromRect(list, r, flags);
}

int WINAPI FakeGetSystemMetrics(int index) {
  const std::vector<RECT> list = Listed();
  if (list.empty()) return realGetSystemMetrics(index);
  RECT all = list[0];
  for (const RECT& r : list) UnionRect(&all, &all, &r);
  switch (index) {
    case SM_CMONITORS: return static_cast<int>(list.size());
    case SM_CXSCREEN: return list[0].right - list[0].left;
    case SM_CYSCREEN: return list[0].bottom - list[0].top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_SAMEDISPLAYFORMAT: return 1;
    default: return realGetSystemMetrics(index);
  }
}

struct Replacement {
  const char* name;
  void* fake;
};

// Points each of the main module's user32 imports that we answer at our
// function; the names of those replaced go to the log.
void PatchImports() {
  const Replacement replacements[] = {
      {"EnumDisplayMonitors", reinterpret_cast<void*>(FakeEnumDisplayMonitors)},
      {"GetMonitorInfoA", reinterpret_cast<void*>(FakeGetMonitorInfoA)},
      {"GetMonitorInfoW", reinterpret_cast<void*>(FakeGetMonitorInfoW)},
      {"MonitorFromPoint", reinterpret_cast<void*>(FakeMonitorFromPoint)},
      {"MonitorFromRect", reinterpret_cast<void*>(FakeMonitorFromRect)},
      {"MonitorFromWindow", reinterpret_cast<void*>(FakeMonitorFromWindow)},
      {"GetSystemMetrics", reinterpret_cast<void*>(FakeGetSystemMetrics)},
  };
  HMODULE user32 = GetModuleHandleA("user32.dll");
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (user32 == nullptr || dir.VirtualAddress == 0) {
    TestLog("fake-monitors: no imports to patch");
    return;
  }
  std::string patched;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0) continue;
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; slot->u1.Function != 0; ++slot) {
      for (const Replacement& r : replacements) {
        // Matched by address: what the loader put into the slot is what
        // user32 exports under that name.
        const auto real = reinterpret_cast<ULONG_PTR>(GetProcAddress(user32, r.name));
        if (real == 0 || slot->u1.Function != real) continue;
        DWORD old = 0;
        VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
        slot->u1.Function = reinterpret_cast<ULONG_PTR>(r.fake);
        VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
        patched += ' ';
        patched += r.name;
      }
    }
  }
  TestLog("fake-monitors: patched%s", patched.c_str());
}

bool InSaver() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return n >= 11 && lstrcmpiA(path + n - 11, "velorin.scr") == 0;
}

LONG done = 0;

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK FakeMonitorsProc(int code, WPARAM wParam, LPARAM lParam) {
  if (InterlockedCompareExchange(&done, 1, 0) == 0 && InSaver()) {
    // Kept loaded when the hook goes: the imports point into this module.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&FakeMonitorsProc), &self);
    PatchImports();
    // For the host's wait-fake-monitors: the saver's imports are ours now.
    if (HANDLE patched = OpenEventA(EVENT_MODIFY_STATE, FALSE, "VelorinFakeMonitorsPatched")) {
      SetEvent(patched);
      CloseHandle(patched);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
