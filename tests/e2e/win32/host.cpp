// The test host: a Win32 console program that drives velorin.scr the way the
// system does and observes it through the Windows API. Each argument group
// is one step; steps run in order and print key=value lines.
//
//   launch EXE [ARGS...]            start EXE with ARGS, print its pid
//   wait-window PID MS              wait for PID's visible "Velorin" window
//   wait-exit PID MS                wait for PID to end, print its exit code
//   hold PID                        keep a handle to PID for this run, so that a later
//                                   wait-exit reads its code however soon it ends
//   wait-launched MS                the same for this run's last launch
//   kill PID                        end PID at once (clean-up after a failure); whether
//                                   it was still running
//   watch PID MS                    until PID ends: count the windows it made
//   spi                             SPI_GETSCREENSAVERRUNNING
//   monitors                        the system's monitors, the primary marked
//   post HWND MSG                   post message MSG (no parameters) to a window
//   redraw HWND                     invalidate a window, to be erased and painted again
//   saver-windows PID N MS          until PID shows N "Velorin" windows (or MS pass): their
//                                   rectangles, and whether each is topmost
//   activate HWND                   make a window the foreground window (up to 3 s)
//   inactive-key PID MS             a key message to the saver while a window
//                                   of ours is active; did the saver end in MS?
//   key VK                          one key press (down and up) by SendInput
//   errorbox MS                     wait for the error box, print its text, press OK
//   no-errorbox MS                  check no error box shows up within MS
//   refuse-windows DLL              a window hook from DLL in every process until the host
//                                   ends (refuse_windows.cpp)
//   fake-monitors DLL               the same with fake_monitors.cpp: the monitors a saver
//                                   started meanwhile sees come from a list
//   wait-fake-monitors MS           until that hook has reached a saver
//   desktop                         print the desktop window's handle
//   leftovers                       every velorin.scr process (pid=) and every top-level
//                                   window of the saver's classes (window=, with its pid),
//                                   whoever started them
//   not-a-window                    print a number that names no window
//   reg-clear | reg-dword N V | reg-text N TEXT | reg-delete N | reg-dump
//                                   the settings key HKCU\Software\Velorin
//
// Preview and password steps (host-preview.cpp):
//
//   area W H                        a W x H child window of a window of ours: the preview area
//   launch-area EXE [ARGS...]       start EXE; an argument AREA becomes the area's handle
//   wait-preview [PID] MS           wait for PID's preview window (default: the last
//                                   launch-area's)
//   preview-info                    where the preview window is, its styles, its process
//   sync FILE MS                    create FILE, then keep our windows answering until
//                                   FILE.go exists (the script acts meanwhile)
//   running MS                      keep answering for MS; is the saver still running?
//   post-key MS                     WM_KEYDOWN to the preview window; did the saver end
//                                   within MS, and after how many ms (ms=) its window went
//                                   (window-ms=) and its process ended
//   post-mouse                      the four mouse messages to the preview window
//   destroy-area MS                 destroy the area; did the saver end within MS, when
//   end                             end the launched saver if it still runs
//   destroyed-window                print the handle of a window made and destroyed
//   pw-dword V | pw-text TEXT | pw-binary HEX | pw-delete
//                                   "ScreenSaveUsePassword" in HKCU\Control Panel\Desktop
//
// Display power and resource steps (host-power.cpp):
//
//   cpu-over PID MS                 the CPU time (user + kernel) PID uses over the next MS,
//                                   in ms, summed over its threads (cpu-ms=), and as the
//                                   process's own figure (process-ms=); an error when it
//                                   ends meanwhile
//   power-command HWND STATE        WM_SYSCOMMAND SC_MONITORPOWER with STATE (2 off, 1 low,
//                                   -1 on), sent as the system sends it
//   power-setting PID HWND GUID STATE
//                                   WM_POWERBROADCAST PBT_POWERSETTINGCHANGE whose
//                                   POWERBROADCAST_SETTING (GUID console, monitor or acdc;
//                                   a DWORD STATE) is written into PID's own memory
//   resources PID                   PID's private bytes, GDI and USER object counts, and
//                                   how many windows it has
//   show HWND CMD                   ShowWindow(HWND, CMD) on a window of another process
//   area-show CMD                   ShowWindow on the preview area's top-level window
//   text HWND                       a window's text (WM_GETTEXT), found by its handle
//
// Settings-window steps (host-settings.cpp): settings-window, control,
// scroll, click, key-to, answers (does a control answer WM_GETTEXT in time),
// picture (the child the picture is drawn in), dpi-view, text-width, close-box.
//
// Steps are separated by a ";" argument.
#include "host.h"

#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace host {


const char kSubKey[] = "Software\\Velorin";
const char* const kValueNames[7] = {"Speed", "Bright", "Algoritm", "Detail", "Color", "Rands",
                                   "Displays"};
const char kSaverCaption[] = "Velorin";
const char kBoxCaption[] = "Velorin Screensaver";

[[noreturn]] void Fail(const char* what) {
  std::printf("error=%s\n", what);
  std::fflush(stdout);
  std::exit(2);
}

long Number(const char* text) {
  long long v = 0;
  if (!e2e::ReadValue(text, &v) || v < LONG_MIN || v > LONG_MAX) Fail("bad number argument");
  return static_cast<long>(v);
}

HWND HandleArg(const char* text) {
  long long v = 0;
  if (!e2e::ReadValue(text, &v)) Fail("bad window handle argument");
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(v));
}

struct FindSaver {
  DWORD pid;
  HWND found;
};

// A visible "Velorin" window of process `pid` (of any process for 0).
bool IsSaverWindow(HWND w, DWORD pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char caption[64] = {};
  GetWindowTextA(w, caption, sizeof caption);
  return (pid == 0 || owner == pid) && std::strcmp(caption, kSaverCaption) == 0 &&
         IsWindowVisible(w);
}

BOOL CALLBACK FindSaverWindow(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindSaver*>(p);
  if (IsSaverWindow(w, f->pid)) {
    f->found = w;
    return FALSE;
  }
  return TRUE;
}

// Every visible "Velorin" window of a process.
struct SaverWindows {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK AddSaverWindow(HWND w, LPARAM p) {
  auto* found = reinterpret_cast<SaverWindows*>(p);
  if (IsSaverWindow(w, found->pid)) found->windows.push_back(w);
  return TRUE;
}

BOOL CALLBACK PrintMonitor(HMONITOR m, HDC, LPRECT, LPARAM) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoA(m, &info);
  const RECT& r = info.rcMonitor;
  std::printf("monitor=%ld,%ld,%ld,%ld%s\n", r.left, r.top, r.right, r.bottom,
              (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
  return TRUE;
}

HWND SaverWindow(DWORD pid) {
  FindSaver f = {pid, nullptr};
  EnumWindows(FindSaverWindow, reinterpret_cast<LPARAM>(&f));
  return f.found;
}


void Note(CountWindows* c, HWND w) {
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner != c->pid) return;
  for (HWND s : c->seen)
    if (s == w) return;
  c->seen.push_back(w);
}

BOOL CALLBACK CountChild(HWND w, LPARAM p) {
  Note(reinterpret_cast<CountWindows*>(p), w);
  return TRUE;
}

BOOL CALLBACK CountTop(HWND w, LPARAM p) {
  Note(reinterpret_cast<CountWindows*>(p), w);
  EnumChildWindows(w, CountChild, p);
  return TRUE;
}

// Windows the input method makes for every GUI thread are not the saver's.
bool IsImeWindow(HWND w) {
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  return std::strcmp(cls, "IME") == 0 || std::strcmp(cls, "Default IME") == 0;
}

// A top-level window of one of the saver's classes, visible or not.
BOOL CALLBACK PrintLeftoverWindow(HWND w, LPARAM) {
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  for (const char* saverClass : {"VelorinSaver", "VelorinSettings", "VelorinPreview"}) {
    if (std::strcmp(cls, saverClass) != 0) continue;
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    std::printf("window=%llu %s pid %lu\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), cls, owner);
  }
  return TRUE;
}

void SendKey(WORD vk) {
  INPUT in[2] = {};
  in[0].type = INPUT_KEYBOARD;
  in[0].ki.wVk = vk;
  in[1] = in[0];
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

HWND FindErrorBox() { return FindWindowA("#32770", kBoxCaption); }

HKEY OpenSettingsKey(bool create) {
  HKEY key = nullptr;
  LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, kSubKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, &key, nullptr)
                   : RegOpenKeyExA(HKEY_CURRENT_USER, kSubKey, 0, KEY_ALL_ACCESS, &key);
  return rc == ERROR_SUCCESS ? key : nullptr;
}


HANDLE LastLaunched = nullptr;
// The process a "hold" step opened, and its id.
PROCESS_INFORMATION StartProgram(const char* path, const std::string& line) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // Wine now and then fails to start a process; a failed start started
  // nothing, so it is tried once more, and said (the suite counts retries).
  for (int attempt = 1;; ++attempt) {
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    if (CreateProcessA(path, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      return pi;
    }
    if (attempt == 2) Fail("CreateProcess failed");
    std::printf("retried=CreateProcess error %lu\n", GetLastError());
    std::fflush(stdout);
    Sleep(500);
  }
}

HANDLE Held = nullptr;
DWORD HeldPid = 0;


void Run(const std::string& cmd, const Args& a) {
  if (cmd == "launch") {
    std::string line = std::string("\"") + a.at(0) + "\"";
    for (size_t i = 1; i < a.v.size(); ++i) line += std::string(" ") + a.v[i];
    const PROCESS_INFORMATION pi = StartProgram(a.at(0), line);
    std::printf("pid=%lu\n", pi.dwProcessId);
    CloseHandle(pi.hThread);
    // Kept, so that its exit code can be read however soon it ends.
    if (LastLaunched != nullptr) CloseHandle(LastLaunched);
    LastLaunched = pi.hProcess;
  } else if (cmd == "wait-window") {
    const DWORD pid = Number(a.at(0));
    const DWORD deadline = GetTickCount() + Number(a.at(1));
    HWND w = nullptr;
    while ((w = SaverWindow(pid)) == nullptr && GetTickCount() < deadline) Sleep(50);
    if (w == nullptr) {
      std::printf("window=0\n");
      return;
    }
    RECT r = {};
    GetWindowRect(w, &r);
    RECT c = {};
    GetClientRect(w, &c);
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    const LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
    std::printf("window=%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)));
    std::printf("class=%s\n", cls);
    std::printf("rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    std::printf("client=%ld,%ld\n", c.right - c.left, c.bottom - c.top);
    std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    std::printf("topmost=%d\n", (ex & WS_EX_TOPMOST) ? 1 : 0);
    std::printf("border=%d\n", (style & (WS_BORDER | WS_THICKFRAME | WS_CAPTION)) ? 1 : 0);
  } else if (cmd == "hold") {
    HeldPid = Number(a.at(0));
    Held = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, HeldPid);
    std::printf("held=%d\n", Held != nullptr ? 1 : 0);
  } else if (cmd == "wait-exit") {
    const DWORD pid = Number(a.at(0));
    HANDLE h = pid == HeldPid && Held != nullptr
                   ? Held
                   : OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (h == Held) Held = nullptr;
    if (h == nullptr) {
      std::printf("exited=1\ncode=unknown\n");
      return;
    }
    const DWORD rc = WaitForSingleObject(h, Number(a.at(1)));
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    if (rc == WAIT_OBJECT_0) {
      std::printf("exited=1\ncode=%lu\n", code);
    } else {
      std::printf("exited=0\n");
    }
  } else if (cmd == "wait-launched") {
    // The last launch of this host run: its exit code even when it ended
    // before this step (a process id may no longer name it then).
    if (LastLaunched == nullptr) Fail("nothing launched");
    const DWORD rc = WaitForSingleObject(LastLaunched, Number(a.at(0)));
    DWORD code = 0;
    GetExitCodeProcess(LastLaunched, &code);
    if (rc == WAIT_OBJECT_0) {
      std::printf("exited=1\ncode=%lu\n", code);
    } else {
      std::printf("exited=0\n");
    }
  } else if (cmd == "kill") {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, Number(a.at(0)));
    const bool running = h != nullptr && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    std::printf("running=%d\n", running ? 1 : 0);
    if (running) {
      TerminateProcess(h, 1);
      WaitForSingleObject(h, 5000);
    }
    if (h != nullptr) CloseHandle(h);
  } else if (cmd == "watch") {
    const DWORD pid = Number(a.at(0));
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    CountWindows c = {pid, {}};
    const DWORD deadline = GetTickCount() + Number(a.at(1));
    bool exited = h == nullptr;
    while (!exited && GetTickCount() < deadline) {
      EnumWindows(CountTop, reinterpret_cast<LPARAM>(&c));
      exited = WaitForSingleObject(h, 10) == WAIT_OBJECT_0;
    }
    DWORD code = 0;
    if (h != nullptr) {
      GetExitCodeProcess(h, &code);
      CloseHandle(h);
    }
    int own = 0;
    for (HWND w : c.seen)
      if (!IsImeWindow(w)) ++own;
    std::printf("exited=%d\ncode=%lu\nwindows=%d\n", exited ? 1 : 0, code, own);
  } else if (cmd == "redraw") {
    // The window's whole area invalid and to be erased: its thread paints
    // it again when it next looks at its messages.
    const BOOL ok = RedrawWindow(HandleArg(a.at(0)), nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    std::printf("redrawn=%d\n", ok ? 1 : 0);
  } else if (cmd == "post") {
    // A message with no parameters, posted to a window.
    PostMessageA(HandleArg(a.at(0)), static_cast<UINT>(Number(a.at(1))), 0, 0);
  } else if (cmd == "monitors") {
    // The monitors as the system lists them, in virtual-screen coordinates.
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
  } else if (cmd == "saver-windows") {
    // Until PID shows MS later, or N visible "Velorin" windows: each one's
    // rectangle in virtual-screen coordinates.
    const DWORD pid = Number(a.at(0));
    const size_t want = static_cast<size_t>(Number(a.at(1)));
    const DWORD deadline = GetTickCount() + Number(a.at(2));
    SaverWindows f = {pid, {}};
    for (;;) {
      f.windows.clear();
      EnumWindows(AddSaverWindow, reinterpret_cast<LPARAM>(&f));
      if (f.windows.size() >= want || GetTickCount() >= deadline) break;
      Sleep(50);
    }
    std::printf("count=%u\n", static_cast<unsigned>(f.windows.size()));
    for (HWND w : f.windows) {
      RECT r = {};
      GetWindowRect(w, &r);
      std::printf("window=%llu\nrect=%ld,%ld,%ld,%ld\ntopmost=%d\n",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), r.left, r.top,
                  r.right, r.bottom, (GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    }
  } else if (cmd == "spi") {
    BOOL running = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    std::printf("running=%d\n", running ? 1 : 0);
  } else if (cmd == "activate") {
    HWND w = HandleArg(a.at(0));
    // The change reaches the window's thread when it runs: on a busy
    // machine that takes a while, so poll rather than wait a fixed time.
    const DWORD deadline = GetTickCount() + 3000;
    SetForegroundWindow(w);
    for (int i = 1; GetForegroundWindow() != w && GetTickCount() < deadline; ++i) {
      Sleep(50);
      if (i % 4 == 0) SetForegroundWindow(w);
    }
    std::printf("foreground=%d\n", GetForegroundWindow() == w ? 1 : 0);
  } else if (cmd == "inactive-key") {
    // Another window of ours takes the foreground; a key message then sent
    // straight to the saver window must not end it.
    const DWORD pid = Number(a.at(0));
    HWND saver = SaverWindow(pid);
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (saver == nullptr || h == nullptr) Fail("no saver");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelorinTestOther";
    RegisterClassA(&wc);
    HWND other = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "other", WS_POPUP | WS_VISIBLE,
                                 0, 0, 64, 64, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(other);
    const DWORD deadline = GetTickCount() + Number(a.at(1));
    bool posted = false;
    DWORD rc = WAIT_TIMEOUT;
    while (GetTickCount() < deadline && rc == WAIT_TIMEOUT) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      if (!posted && GetForegroundWindow() == other) {
        std::printf("other-active=1\n");
        PostMessageA(saver, WM_KEYDOWN, VK_SPACE, 1);
        posted = true;
      }
      rc = WaitForSingleObject(h, 20);
    }
    if (!posted) std::printf("other-active=0\n");
    std::printf("ended=%d\n", rc == WAIT_OBJECT_0 ? 1 : 0);
    DestroyWindow(other);
    CloseHandle(h);
  } else if (cmd == "key") {
    SendKey(static_cast<WORD>(Number(a.at(0))));
  } else if (cmd == "errorbox") {
    const DWORD deadline = GetTickCount() + Number(a.at(0));
    HWND box = nullptr;
    while ((box = FindErrorBox()) == nullptr && GetTickCount() < deadline) Sleep(50);
    if (box == nullptr) {
      std::printf("box=0\n");
      return;
    }
    Sleep(200);  // let the box finish laying itself out
    // The message box keeps its text in the static control 0xFFFF.
    char text[256] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    char caption[128] = {};
    GetWindowTextA(box, caption, sizeof caption);
    HWND ok = GetDlgItem(box, IDOK);
    char okText[32] = {};
    if (ok != nullptr) GetWindowTextA(ok, okText, sizeof okText);
    std::printf("box=1\ncaption=%s\nmessage=%s\nbutton=%s\n", caption, text, okText);
    std::fflush(stdout);
    if (ok != nullptr) SendMessageA(ok, BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(20);
    std::printf("closed=%d\n", IsWindow(box) ? 0 : 1);
  } else if (cmd == "refuse-windows") {
    // A window hook in every process for the rest of this host run (the
    // DLL refuses the windows its environment names).
    HMODULE dll = LoadLibraryA(a.at(0));
    auto proc = dll != nullptr ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                     GetProcAddress(dll, "RefuseProc")))
                               : nullptr;
    HHOOK hook = proc != nullptr ? SetWindowsHookExA(WH_CBT, proc, dll, 0) : nullptr;
    std::printf("hooked=%d\n", hook != nullptr ? 1 : 0);
  } else if (cmd == "fake-monitors") {
    // The same for fake_monitors.cpp: a saver that makes a window while the
    // host runs answers monitor questions from its list from then on.
    static HANDLE patched = CreateEventA(nullptr, TRUE, FALSE, "VelorinFakeMonitorsPatched");
    HMODULE dll = LoadLibraryA(a.at(0));
    auto proc = dll != nullptr ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                     GetProcAddress(dll, "FakeMonitorsProc")))
                               : nullptr;
    HHOOK hook = proc != nullptr ? SetWindowsHookExA(WH_CBT, proc, dll, 0) : nullptr;
    std::printf("hooked=%d\n", hook != nullptr && patched != nullptr ? 1 : 0);
  } else if (cmd == "wait-fake-monitors") {
    // Until the hook has reached a saver (the DLL sets the event), or MS pass.
    HANDLE patched = OpenEventA(SYNCHRONIZE, FALSE, "VelorinFakeMonitorsPatched");
    const bool set = patched != nullptr && WaitForSingleObject(patched, Number(a.at(0))) == WAIT_OBJECT_0;
    std::printf("patched=%d\n", set ? 1 : 0);
    if (patched != nullptr) CloseHandle(patched);
  } else if (cmd == "no-errorbox") {
    const DWORD deadline = GetTickCount() + Number(a.at(0));
    HWND box = nullptr;
    while ((box = FindErrorBox()) == nullptr && GetTickCount() < deadline) Sleep(50);
    std::printf("box=%d\n", box != nullptr ? 1 : 0);
  } else if (cmd == "leftovers") {
    // After a test: what of the saver is still there, by process name and by
    // window class, so that a saver nobody tracks is found too.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) Fail("no process snapshot");
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32First(snap, &pe); more; more = Process32Next(snap, &pe)) {
      const char* base = std::strrchr(pe.szExeFile, '\\');
      base = base != nullptr ? base + 1 : pe.szExeFile;
      if (lstrcmpiA(base, "velorin.scr") == 0) std::printf("pid=%lu\n", pe.th32ProcessID);
    }
    CloseHandle(snap);
    EnumWindows(PrintLeftoverWindow, 0);
    std::printf("done=1\n");
  } else if (cmd == "desktop") {
    std::printf("desktop=%llu\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
  } else if (cmd == "not-a-window") {
    UINT_PTR n = 590;
    while (IsWindow(reinterpret_cast<HWND>(n))) n += 2;
    std::printf("handle=%llu\n", static_cast<unsigned long long>(n));
  } else if (cmd == "reg-clear") {
    RegDeleteKeyA(HKEY_CURRENT_USER, kSubKey);
  } else if (cmd == "reg-dword" || cmd == "reg-text") {
    HKEY key = OpenSettingsKey(true);
    if (key == nullptr) Fail("cannot create the settings key");
    LONG rc;
    if (cmd == "reg-dword") {
      const DWORD v = static_cast<DWORD>(Number(a.at(1)));
      rc = RegSetValueExA(key, a.at(0), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    } else {
      const char* text = a.at(1);
      rc = RegSetValueExA(key, a.at(0), 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) Fail("cannot set the value");
  } else if (cmd == "reg-delete") {
    HKEY key = OpenSettingsKey(false);
    if (key != nullptr) {
      RegDeleteValueA(key, a.at(0));
      RegCloseKey(key);
    }
  } else if (cmd == "reg-dump") {
    HKEY key = OpenSettingsKey(false);
    std::printf("key=%d\n", key != nullptr ? 1 : 0);
    for (const char* name : kValueNames) {
      BYTE data[64] = {};
      DWORD size = sizeof data;
      DWORD type = 0;
      if (key == nullptr ||
          RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) {
        std::printf("%s=missing\n", name);
      } else if (type == REG_DWORD && size == 4) {
        DWORD v;
        std::memcpy(&v, data, 4);
        std::printf("%s=dword:%lu\n", name, v);
      } else {
        std::printf("%s=type%lu:%lu\n", name, type, size);
      }
    }
    if (key != nullptr) RegCloseKey(key);
  } else if (!RunSettingsStep(cmd, a)) {
    Fail("unknown step");
  }
}

}  // namespace host

using namespace host;

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // plain \n for the shell that reads it
  int i = 1;
  while (i < argc) {
    const std::string cmd = argv[i++];
    Args a;
    while (i < argc && std::strcmp(argv[i], ";") != 0) a.v.push_back(argv[i++]);
    if (i < argc) ++i;  // the ";"
    if (!RunPreviewStep(cmd, a) && !RunPowerStep(cmd, a)) Run(cmd, a);
    std::fflush(stdout);
  }
  return 0;
}
