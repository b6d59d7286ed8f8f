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
//   kill PID                        end PID at once (clean-up after a failure)
//   watch PID MS                    until PID ends: count the windows it made
//   spi                             SPI_GETSCREENSAVERRUNNING
//   monitors                        the system's monitors, the primary marked
//   post HWND MSG                   post message MSG (no parameters) to a window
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
// Preview and password steps (their own section below):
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
// Display power and resource steps (their own section below):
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
// Settings-window steps (their own section below): settings-window, control,
// scroll, click, key-to, answers (does a control answer WM_GETTEXT in time),
// picture (the child the picture is drawn in), dpi-view, text-width, close-box.
//
// Steps are separated by a ";" argument.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kSubKey[] = "Software\\Velorin";
const char* const kValueNames[] = {"Speed", "Bright", "Algoritm", "Detail", "Color", "Rands",
                                   "Displays"};
const char kSaverCaption[] = "Velorin";
const char kBoxCaption[] = "Velorin Screensaver";

[[noreturn]] void Fail(const char* what) {
  std::printf("error=%s\n", what);
  std::fflush(stdout);
  std::exit(2);
}

long Number(const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 0);
  if (end == text || *end != 0) Fail("bad number argument");
  return v;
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

struct CountWindows {
  DWORD pid;
  std::vector<HWND> seen;
};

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

// The arguments of one step: everything up to the next ";" or the end.
struct Args {
  std::vector<const char*> v;
  const char* at(size_t i) const {
    if (i >= v.size()) Fail("missing argument");
    return v[i];
  }
};

// ---------------------------------------------------------------- settings window steps
//   settings-window PID MS          wait for PID's visible "Velorin Settings" window;
//                                   print its frame styles, rectangles and client origin
//   control HWND X Y                the child control at client point (X, Y): class,
//                                   position, text, slider and check box state
//   scroll HWND X Y POS             move the slider at (X, Y) as the system does when
//                                   the user drags it to POS and lets go
//   click HWND X Y                  BM_CLICK on the button at (X, Y)
//   key-to HWND VK                  post a key press (down and up) to a window
//   close-box HWND                  WM_SYSCOMMAND SC_CLOSE, as the title bar's close box
//   dpi-view HWND                   the window's DPI, and its rectangle as a program
//                                   aware of each monitor's DPI sees it (in pixels)
//   text-width FACE PX WEIGHT TEXT  the width of TEXT in that font (-1 when the system
//                                   has no such face); the font a window of another
//                                   process uses cannot be read from here

const char kSettingsCaption[] = "Velorin Settings";

// The process the last "launch" step started.
HANDLE LastLaunched = nullptr;
// The process a "hold" step opened, and its id.
HANDLE Held = nullptr;
DWORD HeldPid = 0;

struct FindByCaption {
  DWORD pid;
  const char* caption;
  HWND found;
};

BOOL CALLBACK FindCaptionWindow(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindByCaption*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char caption[64] = {};
  GetWindowTextA(w, caption, sizeof caption);
  if (owner == f->pid && std::strcmp(caption, f->caption) == 0 && IsWindowVisible(w)) {
    f->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND HandleArg(const char* text) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text, nullptr, 0)));
}

// The child of WINDOW at client point (X, Y), hidden ones included.
HWND ControlAt(const Args& a) {
  HWND window = HandleArg(a.at(0));
  POINT p = {Number(a.at(1)), Number(a.at(2))};
  HWND child = ChildWindowFromPointEx(window, p, CWP_ALL);
  if (child == nullptr || child == window) Fail("no control there");
  return child;
}

std::string Flags(LONG_PTR windowStyle) {
  const DWORD style = static_cast<DWORD>(windowStyle);
  const struct {
    DWORD bit;
    const char* name;
  } kFlags[] = {{WS_CAPTION, "caption"},     {WS_SYSMENU, "sysmenu"},
                {WS_MINIMIZEBOX, "minbox"},  {WS_MAXIMIZEBOX, "maxbox"},
                {WS_THICKFRAME, "sizable"},  {WS_POPUP, "popup"},
                {WS_CHILD, "child"}};
  std::string out;
  for (const auto& f : kFlags) {
    if ((style & f.bit) != f.bit) continue;
    if (!out.empty()) out += ' ';
    out += f.name;
  }
  return out;
}

void PrintControl(HWND c) {
  HWND parent = GetParent(c);
  RECT r = {};
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  char cls[64] = {};
  GetClassNameA(c, cls, sizeof cls);
  char text[128] = {};
  GetWindowTextA(c, text, sizeof text);
  const LONG_PTR style = GetWindowLongPtrA(c, GWL_STYLE);
  std::printf("ctl=%llu\nclass=%s\npos=%ld,%ld,%ld,%ld\ntext=%s\nvisible=%d\n",
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(c)), cls, r.left, r.top,
              r.right - r.left, r.bottom - r.top, text, (style & WS_VISIBLE) ? 1 : 0);
  if (std::strcmp(cls, TRACKBAR_CLASSA) == 0) {
    std::printf("range=%ld..%ld\nposition=%ld\nline=%ld\npage=%ld\ntics=%ld\n",
                static_cast<long>(SendMessageA(c, TBM_GETRANGEMIN, 0, 0)),
                static_cast<long>(SendMessageA(c, TBM_GETRANGEMAX, 0, 0)),
                static_cast<long>(SendMessageA(c, TBM_GETPOS, 0, 0)),
                static_cast<long>(SendMessageA(c, TBM_GETLINESIZE, 0, 0)),
                static_cast<long>(SendMessageA(c, TBM_GETPAGESIZE, 0, 0)),
                static_cast<long>(SendMessageA(c, TBM_GETNUMTICS, 0, 0)));
    std::printf("slider=%s%s%s\n", (style & TBS_VERT) ? "vert" : "horz",
                (style & TBS_AUTOTICKS) ? " autoticks" : "",
                (style & (TBS_TOP | TBS_BOTH | TBS_NOTICKS)) ? " not-below" : " below");
  } else if (std::strcmp(cls, "Button") == 0 || std::strcmp(cls, "BUTTON") == 0) {
    const LONG_PTR type = style & BS_TYPEMASK;
    const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
    std::printf("button=%s%s\n", box ? "checkbox" : (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? "push" : "other",
                (style & BS_LEFTTEXT) ? " lefttext" : "");
    if (box) std::printf("checked=%d\n", SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
  }
}

// The width TEXT takes in a font.
long TextWidth(const char* face, int px, int weight, const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(-px, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
  char used[LF_FACESIZE] = {};
  GetTextFaceA(dc, sizeof used, used);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return std::strcmp(used, face) == 0 ? extent.cx : -1;
}

bool RunSettingsStep(const std::string& cmd, const Args& a) {
  if (cmd == "settings-window") {
    FindByCaption f = {static_cast<DWORD>(Number(a.at(0))), kSettingsCaption, nullptr};
    const DWORD deadline = GetTickCount() + Number(a.at(1));
    for (;;) {
      f.found = nullptr;
      EnumWindows(FindCaptionWindow, reinterpret_cast<LPARAM>(&f));
      if (f.found != nullptr || GetTickCount() >= deadline) break;
      Sleep(50);
    }
    HWND w = f.found;
    std::printf("window=%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)));
    if (w == nullptr) return true;
    RECT r = {};
    GetWindowRect(w, &r);
    RECT c = {};
    GetClientRect(w, &c);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    std::printf("class=%s\nframe=%s\n", cls, Flags(GetWindowLongPtrA(w, GWL_STYLE)).c_str());
    std::printf("rect=%ld,%ld,%ld,%ld\nsize=%ld,%ld\n", r.left, r.top, r.right, r.bottom,
                r.right - r.left, r.bottom - r.top);
    std::printf("client=%ld,%ld\norigin=%ld,%ld\n", c.right, c.bottom, origin.x, origin.y);
    std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  } else if (cmd == "control") {
    PrintControl(ControlAt(a));
  } else if (cmd == "scroll") {
    HWND bar = ControlAt(a);
    const long pos = Number(a.at(3));
    DWORD_PTR ignored = 0;
    SendMessageA(bar, TBM_SETPOS, TRUE, pos);
    for (WORD code : {static_cast<WORD>(TB_THUMBPOSITION), static_cast<WORD>(TB_ENDTRACK)}) {
      const WPARAM w = MAKEWPARAM(code, code == TB_THUMBPOSITION ? pos : 0);
      SendMessageTimeoutA(GetParent(bar), WM_HSCROLL, w, reinterpret_cast<LPARAM>(bar),
                          SMTO_NORMAL, 10000, &ignored);
    }
    std::printf("position=%ld\n", static_cast<long>(SendMessageA(bar, TBM_GETPOS, 0, 0)));
  } else if (cmd == "click") {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(ControlAt(a), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &ignored);
  } else if (cmd == "key-to") {
    HWND w = HandleArg(a.at(0));
    const WPARAM vk = static_cast<WPARAM>(Number(a.at(1)));
    PostMessageA(w, WM_KEYDOWN, vk, 1);
    PostMessageA(w, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
  } else if (cmd == "dpi-view") {
    // Loaded by name: older systems lack both.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using SetContext = BOOL(WINAPI*)(void*);
    using GetDpi = UINT(WINAPI*)(HWND);
    auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    auto getDpi = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    if (setContext == nullptr || getDpi == nullptr) Fail("no per-monitor DPI functions");
    setContext(reinterpret_cast<void*>(static_cast<INT_PTR>(-4)));  // per monitor, v2
    HWND w = HandleArg(a.at(0));
    RECT r = {};
    GetWindowRect(w, &r);
    std::printf("window-dpi=%u\nview-size=%ld,%ld\n", getDpi(w), r.right - r.left, r.bottom - r.top);
  } else if (cmd == "answers") {
    // Whether the control's window answers a message from another process
    // within MS: a frozen window's thread never takes it.
    HWND c = ControlAt(a);
    char text[128] = {};
    DWORD_PTR got = 0;
    const DWORD start = GetTickCount();
    const LRESULT ok = SendMessageTimeoutA(c, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                           SMTO_NORMAL | SMTO_ABORTIFHUNG, Number(a.at(3)), &got);
    std::printf("answers=%d\nanswer-ms=%lu\n", ok != 0 ? 1 : 0, GetTickCount() - start);
  } else if (cmd == "picture") {
    // The window the picture is drawn in: the child at the client's top-left.
    HWND w = HandleArg(a.at(0));
    POINT p = {1, 1};
    HWND child = ChildWindowFromPointEx(w, p, CWP_ALL);
    if (child == nullptr || child == w) {
      std::printf("picture=0\n");
      return true;
    }
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof cls);
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    RECT r = {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    std::string styles;
    for (const auto& f : {std::make_pair(WS_CHILD, "child"), std::make_pair(WS_VISIBLE, "visible"),
                          std::make_pair(WS_DISABLED, "disabled")}) {
      if ((style & f.first) == 0) continue;
      if (!styles.empty()) styles += ',';
      styles += f.second;
    }
    const ULONG_PTR classStyle = GetClassLongPtrA(child, GCL_STYLE);
    std::printf("picture=%llu\npicture-pos=%ld,%ld,%ld,%ld\npicture-styles=%s\npicture-owndc=%d\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(child)), r.left, r.top,
                r.right - r.left, r.bottom - r.top, styles.c_str(),
                (classStyle & CS_OWNDC) ? 1 : 0);
  } else if (cmd == "text-width") {
    std::printf("width=%ld\n", TextWidth(a.at(0), Number(a.at(1)), Number(a.at(2)), a.at(3)));
  } else if (cmd == "close-box") {
    PostMessageA(HandleArg(a.at(0)), WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    return false;
  }
  return true;
}
// ---------------------------------------------------------------- end of settings window steps

void Run(const std::string& cmd, const Args& a) {
  if (cmd == "launch") {
    std::string line = std::string("\"") + a.at(0) + "\"";
    for (size_t i = 1; i < a.v.size(); ++i) line += std::string(" ") + a.v[i];
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    if (!CreateProcessA(a.at(0), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      Fail("CreateProcess failed");
    }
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
    if (h != nullptr) {
      TerminateProcess(h, 1);
      WaitForSingleObject(h, 5000);
      CloseHandle(h);
    }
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
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(a.at(0), nullptr, 0)));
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
      const DWORD v = static_cast<DWORD>(std::strtoul(a.at(1), nullptr, 0));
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

// ---------------------------------------------------------------- preview and password
// State shared by the steps of one host run: the preview area (a window of
// this process, as the display dialog's area is one of the dialog's), the
// saver started for it and its preview window.
HWND Area = nullptr;
DWORD PreviewPid = 0;
HANDLE PreviewProcess = nullptr;
HWND Preview = nullptr;
const char kPreviewClass[] = "VelorinPreview";
const char kDesktopKey[] = "Control Panel\\Desktop";
const char kPasswordValue[] = "ScreenSaveUsePassword";

double NowMs() {
  static LARGE_INTEGER frequency = {};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Answers our windows' messages (the saver's child window sends some to its
// parent, and waits for the answer) until MS pass or, with a process given,
// it ends. True when it ended.
bool PumpFor(DWORD ms, HANDLE process) {
  const double deadline = NowMs() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const double left = deadline - NowMs();
    if (process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return true;
    if (left <= 0) return false;
    const DWORD rc = MsgWaitForMultipleObjects(process != nullptr ? 1 : 0, &process, FALSE,
                                               static_cast<DWORD>(left) + 1, QS_ALLINPUT);
    if (process != nullptr && rc == WAIT_OBJECT_0) return true;
  }
}

struct FindPreview {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindPreviewWindow(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindPreview*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (owner == f->pid && std::strcmp(cls, kPreviewClass) == 0) {
    f->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindPreviewOf(DWORD pid) {
  FindPreview f = {pid, nullptr};
  if (Area != nullptr) EnumChildWindows(Area, FindPreviewWindow, reinterpret_cast<LPARAM>(&f));
  if (f.found == nullptr) EnumWindows(FindPreviewWindow, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::string Flags(LONG_PTR bits, std::initializer_list<std::pair<LONG_PTR, const char*>> names) {
  std::string out;
  for (const auto& n : names) {
    if ((bits & n.first) == n.first) {
      if (!out.empty()) out += ",";
      out += n.second;
    }
  }
  return out.empty() ? "none" : out;
}

unsigned long long HandleNumber(HWND w) {
  return static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w));
}

// Ends the wait for the saver after a step that should end it.
void ReportEnd(bool ended, double started) {
  DWORD code = 0;
  if (ended) GetExitCodeProcess(PreviewProcess, &code);
  std::printf("exited=%d\n", ended ? 1 : 0);
  if (ended) std::printf("code=%lu\nms=%.0f\n", code, NowMs() - started);
}

void SetPasswordValue(DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    Fail("cannot open the desktop key");
  }
  const LONG rc = RegSetValueExA(key, kPasswordValue, 0, type, data, size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) Fail("cannot set the password value");
}

// True when CMD is a step of this section.
bool RunPreviewStep(const std::string& cmd, const Args& a) {
  if (cmd == "area") {
    // As in the display dialog: the area is a child control of a dialog
    // window. (Destroying a child also spares Wine's wait for a window
    // manager that closing a top-level window costs.)
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "VelorinTestArea";
    RegisterClassA(&wc);
    const int w = Number(a.at(0));
    const int h = Number(a.at(1));
    HWND dialog = CreateWindowExA(0, wc.lpszClassName, "dialog", WS_POPUP | WS_VISIBLE, 40, 40,
                                  w + 40, h + 40, nullptr, nullptr, wc.hInstance, nullptr);
    Area = CreateWindowExA(0, wc.lpszClassName, "area", WS_CHILD | WS_VISIBLE, 20, 20, w, h, dialog,
                           nullptr, wc.hInstance, nullptr);
    if (dialog == nullptr || Area == nullptr) Fail("cannot create the area");
    PumpFor(100, nullptr);
    std::printf("area=%llu\n", HandleNumber(Area));
  } else if (cmd == "launch-area") {
    std::string line = std::string("\"") + a.at(0) + "\"";
    for (size_t i = 1; i < a.v.size(); ++i) {
      line += " ";
      line += std::strcmp(a.v[i], "AREA") == 0 ? std::to_string(HandleNumber(Area)) : a.v[i];
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    if (!CreateProcessA(a.at(0), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      Fail("CreateProcess failed");
    }
    CloseHandle(pi.hThread);
    PreviewProcess = pi.hProcess;
    PreviewPid = pi.dwProcessId;
    std::printf("pid=%lu\n", PreviewPid);
  } else if (cmd == "wait-preview") {
    const DWORD pid = a.v.size() > 1 ? Number(a.at(0)) : PreviewPid;
    const DWORD ms = Number(a.at(a.v.size() > 1 ? 1 : 0));
    if (PreviewProcess == nullptr) {
      PreviewPid = pid;
      PreviewProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION |
                                       PROCESS_TERMINATE, FALSE, pid);
    }
    const double deadline = NowMs() + ms;
    while ((Preview = FindPreviewOf(pid)) == nullptr && NowMs() < deadline) PumpFor(20, nullptr);
    std::printf("preview=%llu\n", HandleNumber(Preview));
  } else if (cmd == "preview-info") {
    if (Preview == nullptr) Fail("no preview window");
    const DWORD pid = PreviewPid;
    RECT r = {};
    GetWindowRect(Preview, &r);
    RECT ar = {};
    if (Area != nullptr) GetWindowRect(Area, &ar);
    DWORD owner = 0;
    GetWindowThreadProcessId(Preview, &owner);
    const HWND parent = GetAncestor(Preview, GA_PARENT);
    std::printf("parent=%s\n", parent == Area && Area != nullptr ? "area"
                                : parent == GetDesktopWindow()    ? "desktop"
                                                                  : "other");
    std::printf("rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
    std::printf("area-rect=%ld,%ld,%ld,%ld\n", ar.left, ar.top, ar.right, ar.bottom);
    std::printf("styles=%s\n", Flags(GetWindowLongPtrA(Preview, GWL_STYLE),
                                      {{WS_POPUP, "popup"}, {WS_CHILD, "child"},
                                       {WS_VISIBLE, "visible"}, {WS_DISABLED, "disabled"},
                                       {WS_BORDER, "border"}, {WS_DLGFRAME, "dlgframe"}})
                                    .c_str());
    std::printf("topmost=%d\n", (GetWindowLongPtrA(Preview, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    std::printf("class-styles=%s\n",
                Flags(static_cast<LONG_PTR>(GetClassLongPtrA(Preview, GCL_STYLE)),
                      {{CS_OWNDC, "owndc"}, {CS_CLASSDC, "classdc"}, {CS_PARENTDC, "parentdc"}})
                    .c_str());
    std::printf("same-process=%d\n", owner == pid ? 1 : 0);
  } else if (cmd == "sync") {
    const std::string file = a.at(0);
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    std::fflush(stdout);
    const std::string go = file + ".go";
    const double deadline = NowMs() + Number(a.at(1));
    bool released = false;
    while (!(released = GetFileAttributesA(go.c_str()) != INVALID_FILE_ATTRIBUTES) &&
           NowMs() < deadline) {
      PumpFor(20, nullptr);
    }
    std::printf("sync=%d\n", released ? 1 : 0);
  } else if (cmd == "running") {
    const bool ended = PumpFor(Number(a.at(0)), PreviewProcess);
    std::printf("running=%d\n", ended ? 0 : 1);
  } else if (cmd == "post-key") {
    if (Preview == nullptr) Fail("no preview window");
    const double started = NowMs();
    PostMessageA(Preview, WM_KEYDOWN, VK_SPACE, 1);
    // In short slices, to see the window go before the process ends.
    const double deadline = started + Number(a.at(0));
    double gone = -1;
    bool ended = false;
    while (!ended && NowMs() < deadline) {
      ended = PumpFor(5, PreviewProcess);
      if (gone < 0 && !IsWindow(Preview)) gone = NowMs() - started;
    }
    ReportEnd(ended, started);
    if (gone >= 0) std::printf("window-ms=%.0f\n", gone);
  } else if (cmd == "post-mouse") {
    if (Preview == nullptr) Fail("no preview window");
    PostMessageA(Preview, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    PostMessageA(Preview, WM_MOUSEMOVE, 0, MAKELPARAM(140, 100));
    PostMessageA(Preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    PostMessageA(Preview, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageA(Preview, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(20, 20));
  } else if (cmd == "destroy-area") {
    const double started = NowMs();
    DestroyWindow(Area);
    Area = nullptr;
    ReportEnd(PumpFor(Number(a.at(0)), PreviewProcess), started);
  } else if (cmd == "end") {
    if (PreviewProcess != nullptr && WaitForSingleObject(PreviewProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(PreviewProcess, 1);
      WaitForSingleObject(PreviewProcess, 5000);
    }
  } else if (cmd == "destroyed-window") {
    HWND w = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    DestroyWindow(w);
    std::printf("handle=%llu\nis-window=%d\n", HandleNumber(w), IsWindow(w) ? 1 : 0);
  } else if (cmd == "pw-dword") {
    const DWORD v = static_cast<DWORD>(std::strtoul(a.at(0), nullptr, 0));
    SetPasswordValue(REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  } else if (cmd == "pw-text") {
    const char* text = a.at(0);
    SetPasswordValue(REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(std::strlen(text) + 1));
  } else if (cmd == "pw-binary") {
    // Bytes as hex digits, two per byte: "0100000000" is five bytes.
    const std::string hex = a.at(0);
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<BYTE>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    SetPasswordValue(REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  } else if (cmd == "pw-delete") {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, kPasswordValue);
      RegCloseKey(key);
    }
  } else {
    return false;
  }
  return true;
}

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

}  // namespace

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
