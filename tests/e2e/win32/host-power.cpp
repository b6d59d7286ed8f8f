// The test host's display power and resource steps (listed in host.cpp).
#include "host.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host {

// ---------------------------------------------------------------- display power and resources
// The display-state settings the saver registers for, and one it must not
// take for them (the power source: 0 is AC).
const GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID kMonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};
const GUID kAcDcPowerSource = {
    0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};

unsigned long long Ticks(const FILETIME& t) {
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// User and kernel time of a process, in ms.
double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) Fail("no process times");
  return static_cast<double>(Ticks(kernel) + Ticks(user)) / 10000.0;  // 100 ns units
}

// The same summed over the process's threads now running. Wine's process
// figure for another process leaves its threads' time out (20 ms where its
// threads took 1220); on Windows the two agree but for threads that ended.
double ThreadsCpuMs(DWORD pid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) Fail("no thread snapshot");
  unsigned long long sum = 0;
  THREADENTRY32 te = {};
  te.dwSize = sizeof te;
  for (BOOL more = Thread32First(snap, &te); more; more = Thread32Next(snap, &te)) {
    if (te.th32OwnerProcessID != pid) continue;
    HANDLE t = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, te.th32ThreadID);
    if (t == nullptr) continue;
    FILETIME created, exited, kernel, user;
    if (GetThreadTimes(t, &created, &exited, &kernel, &user)) sum += Ticks(kernel) + Ticks(user);
    CloseHandle(t);
  }
  CloseHandle(snap);
  return static_cast<double>(sum) / 10000.0;
}

// Counts the windows of one process, top-level and children, the input
// method's left out.
int WindowsOf(DWORD pid) {
  CountWindows c = {pid, {}};
  EnumWindows(CountTop, reinterpret_cast<LPARAM>(&c));
  int own = 0;
  for (HWND w : c.seen)
    if (!IsImeWindow(w)) ++own;
  return own;
}

bool RunPowerStep(const std::string& cmd, const Args& a) {
  if (cmd == "cpu-over") {
    // Over the same wall time the caller asks for, so that two intervals
    // compare; a process that ends meanwhile has no figure.
    const DWORD pid = Number(a.at(0));
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (h == nullptr) Fail("no such process");
    const double startCpu = CpuMs(h);
    const double startThreads = ThreadsCpuMs(pid);
    const double started = NowMs();
    const bool ended = WaitForSingleObject(h, Number(a.at(1))) == WAIT_OBJECT_0;
    const double cpu = CpuMs(h) - startCpu;
    const double threads = ThreadsCpuMs(pid) - startThreads;
    const double wall = NowMs() - started;
    CloseHandle(h);
    if (ended) Fail("the process ended while its CPU time was measured");
    std::printf("cpu-ms=%.1f\nprocess-ms=%.1f\nwall-ms=%.0f\n", threads, cpu, wall);
  } else if (cmd == "power-command") {
    DWORD_PTR result = 0;
    const LRESULT ok = SendMessageTimeoutA(HandleArg(a.at(0)), WM_SYSCOMMAND, SC_MONITORPOWER,
                                           static_cast<LPARAM>(Number(a.at(1))), SMTO_NORMAL,
                                           10000, &result);
    std::printf("sent=%d\n", ok != 0 ? 1 : 0);
  } else if (cmd == "power-setting") {
    // WM_POWERBROADCAST is not marshalled between processes: its lParam
    // must already point into the receiver's memory.
    const DWORD pid = Number(a.at(0));
    HWND w = HandleArg(a.at(1));
    const std::string which = a.at(2);
    const GUID& guid = which == "console" ? kConsoleDisplayState
                       : which == "monitor" ? kMonitorPowerOn
                       : which == "acdc" ? kAcDcPowerSource
                                         : (Fail("unknown power setting"), kAcDcPowerSource);
    const DWORD state = static_cast<DWORD>(Number(a.at(3)));
    BYTE setting[sizeof(GUID) + 2 * sizeof(DWORD)] = {};
    const DWORD length = sizeof state;
    std::memcpy(setting, &guid, sizeof guid);
    std::memcpy(setting + sizeof guid, &length, sizeof length);
    std::memcpy(setting + sizeof guid + sizeof length, &state, sizeof state);
    static_assert(sizeof(GUID) == offsetof(POWERBROADCAST_SETTING, DataLength), "layout");
    static_assert(sizeof(GUID) + sizeof(DWORD) == offsetof(POWERBROADCAST_SETTING, Data), "layout");
    HANDLE h = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                           FALSE, pid);
    if (h == nullptr) Fail("cannot open the process");
    void* there = VirtualAllocEx(h, nullptr, sizeof setting, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    if (there == nullptr || !WriteProcessMemory(h, there, setting, sizeof setting, &written) ||
        written != sizeof setting) {
      Fail("cannot write into the process");
    }
    DWORD_PTR result = 0;
    const LRESULT ok = SendMessageTimeoutA(w, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                                           reinterpret_cast<LPARAM>(there), SMTO_NORMAL, 10000,
                                           &result);
    VirtualFreeEx(h, there, 0, MEM_RELEASE);
    CloseHandle(h);
    std::printf("sent=%d\n", ok != 0 ? 1 : 0);
  } else if (cmd == "resources") {
    const DWORD pid = Number(a.at(0));
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (h == nullptr) Fail("cannot open the process");
    PROCESS_MEMORY_COUNTERS_EX m = {};
    m.cb = sizeof m;
    // Wine answers 0 for another process: no figure, not an empty process.
    if (GetProcessMemoryInfo(h, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m) &&
        m.PrivateUsage > 0) {
      std::printf("private=%llu\n", static_cast<unsigned long long>(m.PrivateUsage));
    }
    // A process with a window always holds some of each: 0 means the
    // system could not say (Wine answers 0 with ERROR_CALL_NOT_IMPLEMENTED).
    for (const auto& kind : {std::make_pair(GR_GDIOBJECTS, "gdi"), std::make_pair(GR_USEROBJECTS, "user")}) {
      SetLastError(0);
      const DWORD n = GetGuiResources(h, kind.first);
      if (n > 0) {
        std::printf("%s=%lu\n", kind.second, n);
      } else {
        std::printf("%s-error=%lu\n", kind.second, GetLastError());
      }
    }
    std::printf("windows=%d\n", WindowsOf(pid));
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    std::printf("running=%d\n", code == STILL_ACTIVE ? 1 : 0);
    CloseHandle(h);
  } else if (cmd == "show") {
    HWND w = HandleArg(a.at(0));
    ShowWindow(w, Number(a.at(1)));
    std::printf("iconic=%d\nvisible=%d\n", IsIconic(w) ? 1 : 0, IsWindowVisible(w) ? 1 : 0);
  } else if (cmd == "text") {
    // A window's text by its handle: a minimised window has no client area
    // to find its controls in by position.
    char text[128] = {};
    DWORD_PTR got = 0;
    const LRESULT ok = SendMessageTimeoutA(HandleArg(a.at(0)), WM_GETTEXT, sizeof text,
                                           reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &got);
    if (ok == 0) Fail("no answer to WM_GETTEXT");
    std::printf("text=%s\n", text);
  } else if (cmd == "area-show") {
    if (Area == nullptr) Fail("no area");
    HWND top = GetAncestor(Area, GA_ROOT);
    ShowWindow(top, Number(a.at(0)));
    PumpFor(200, nullptr);
    std::printf("area-iconic=%d\narea-visible=%d\n", IsIconic(top) ? 1 : 0,
                IsWindowVisible(Area) ? 1 : 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace host
