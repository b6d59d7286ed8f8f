// The test host's preview and password steps (listed in host.cpp).
#include "host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace host {

// ---------------------------------------------------------------- preview and password
// State shared by the steps of one host run: the preview area (a window of
// this process, as the display dialog's area is one of the dialog's), the
// saver started for it and its preview window.
HWND Area = nullptr;
// Filled in by launch-area, or by wait-preview when no process handle is held yet. preview-info
// checks the window's owner against it.
DWORD PreviewPid = 0;
// The handle stays open after the saver ends, so that the exit code can still be read. While it is
// null, PumpFor waits for time alone.
HANDLE PreviewProcess = nullptr;
// Result of the last wait-preview, null when none came. It may name a window that has since gone,
// which post-key uses to time the closing.
HWND Preview = nullptr;
const char kPreviewClass[] = "VelorinPreview";
const char kDesktopKey[] = "Control Panel\\Desktop";
const char kPasswordValue[] = "ScreenSaveUsePassword";

double NowMs() {
  // The counter's rate is fixed while the system runs, so it is asked for once.
  static LARGE_INTEGER frequency = {};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  // Counts to milliseconds with a fraction: 25000 counts at 10000000 a second give 2.5.
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Answers our windows' messages (the saver's child window sends some to its
// parent, and waits for the answer) until MS pass or, with a process given,
// it ends. True when it ended.
bool PumpFor(DWORD ms, HANDLE process) {
  const double deadline = NowMs() + ms;
  for (;;) {
    MSG msg;
    // The queue is emptied before each wait, since MsgWaitForMultipleObjects wakes for new input
    // and not for messages an earlier peek left behind.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const double left = deadline - NowMs();
    // Tested before the deadline, so a process that ended just in time, or before a call with 0
    // ms, still counts as ended.
    if (process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return true;
    if (left <= 0) return false;
    // The cast cuts the fraction off: with 0.4 ms left the wait would be 0 and the loop would
    // spin, so 1 is added. With no process the count is 0 and just messages or the timeout end the
    // wait.
    const DWORD rc = MsgWaitForMultipleObjects(process != nullptr ? 1 : 0, &process, FALSE,
                                               static_cast<DWORD>(left) + 1, QS_ALLINPUT);
    // Without a process the same return value means that input came, hence the test for null.
    if (process != nullptr && rc == WAIT_OBJECT_0) return true;
  }
}

// Passed through the enumeration's LPARAM: pid goes in, found comes out and stays null without a
// match.
struct FindPreview {
  DWORD pid;
  HWND found;
};

// Both the owning process and the class must match, so another saver's preview is passed over.
// FALSE stops the enumeration at the first match.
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
  // The area's descendants come first; the top-level windows are searched next, for a preview that
  // did not become a child of the area.
  if (Area != nullptr) EnumChildWindows(Area, FindPreviewWindow, reinterpret_cast<LPARAM>(&f));
  if (f.found == nullptr) EnumWindows(FindPreviewWindow, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::string Flags(LONG_PTR bits, std::initializer_list<std::pair<LONG_PTR, const char*>> names) {
  std::string out;
  for (const auto& n : names) {
    // The whole mask must be set, so a name of several bits is not listed for one of them.
    // WS_POPUP and WS_VISIBLE together give "popup,visible".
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
  // Read just after the end: a running process would give STILL_ACTIVE, which looks like an exit
  // code.
  if (ended) GetExitCodeProcess(PreviewProcess, &code);
  std::printf("exited=%d\n", ended ? 1 : 0);
  if (ended) std::printf("code=%lu\nms=%.0f\n", code, NowMs() - started);
}

void SetPasswordValue(DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  // Opens the key, or creates it where the user's registry has none yet.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    Fail("cannot open the desktop key");
  }
  // The type is the caller's choice, so a test can store the value in a form the saver may not
  // expect.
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
    // Leaves 20 pixels around the area on each side: a width of 152 makes a dialog 192 wide, with
    // the area at 60,60 on the screen.
    HWND dialog = CreateWindowExA(0, wc.lpszClassName, "dialog", WS_POPUP | WS_VISIBLE, 40, 40,
                                  w + 40, h + 40, nullptr, nullptr, wc.hInstance, nullptr);
    Area = CreateWindowExA(0, wc.lpszClassName, "area", WS_CHILD | WS_VISIBLE, 20, 20, w, h, dialog,
                           nullptr, wc.hInstance, nullptr);
    if (dialog == nullptr || Area == nullptr) Fail("cannot create the area");
    PumpFor(100, nullptr);
    std::printf("area=%llu\n", HandleNumber(Area));
  } else if (cmd == "launch-area") {
    // The program's path is quoted because it may hold spaces; the arguments are passed on as
    // given.
    std::string line = std::string("\"") + a.at(0) + "\"";
    for (size_t i = 1; i < a.v.size(); ++i) {
      line += " ";
      // The word AREA stands for the area's handle in decimal, which is known only once the area
      // step has run.
      line += std::strcmp(a.v[i], "AREA") == 0 ? std::to_string(HandleNumber(Area)) : a.v[i];
    }
    const PROCESS_INFORMATION pi = StartProgram(a.at(0), line);
    CloseHandle(pi.hThread);
    PreviewProcess = pi.hProcess;
    PreviewPid = pi.dwProcessId;
    std::printf("pid=%lu\n", PreviewPid);
  } else if (cmd == "wait-preview") {
    // Two arguments are a process id and a time; a single one is the time, for the saver that
    // launch-area started.
    const DWORD pid = a.v.size() > 1 ? Number(a.at(0)) : PreviewPid;
    const DWORD ms = Number(a.at(a.v.size() > 1 ? 1 : 0));
    if (PreviewProcess == nullptr) {
      PreviewPid = pid;
      // These rights cover what later steps do with the handle: wait, read the exit code and
      // terminate.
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
    // GA_PARENT gives the true parent and never the owner; for a top-level window that is the
    // desktop.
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
    // The empty file tells whoever runs the test that the host has got this far.
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    // Buffered output of the earlier steps must be readable while the host is held here.
    std::fflush(stdout);
    const std::string go = file + ".go";
    const double deadline = NowMs() + Number(a.at(1));
    bool released = false;
    // The file is looked for before the clock, so a release already given counts even with a time
    // of 0.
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
      // Checked after the slice even when the process ended in it, so a window that went in that
      // same slice is still timed.
      if (gone < 0 && !IsWindow(Preview)) gone = NowMs() - started;
    }
    ReportEnd(ended, started);
    if (gone >= 0) std::printf("window-ms=%.0f\n", gone);
  } else if (cmd == "post-mouse") {
    if (Preview == nullptr) Fail("no preview window");
    PostMessageA(Preview, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    // 130 pixels right and 90 down from the first move, so it cannot pass for a repeat at the same
    // spot.
    PostMessageA(Preview, WM_MOUSEMOVE, 0, MAKELPARAM(140, 100));
    PostMessageA(Preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    PostMessageA(Preview, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageA(Preview, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(20, 20));
  } else if (cmd == "destroy-area") {
    // Taken before the call, as destroying the area destroys a child preview with it and that time
    // belongs to the figure.
    const double started = NowMs();
    DestroyWindow(Area);
    Area = nullptr;
    ReportEnd(PumpFor(Number(a.at(0)), PreviewProcess), started);
  } else if (cmd == "end") {
    if (PreviewProcess != nullptr && WaitForSingleObject(PreviewProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(PreviewProcess, 1);
      // TerminateProcess returns before the process is gone, so its end is waited for.
      WaitForSingleObject(PreviewProcess, 5000);
    }
  } else if (cmd == "destroyed-window") {
    // Gives a handle that was real once and names no window now; STATIC is a system class and
    // needs no registering.
    HWND w = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    DestroyWindow(w);
    std::printf("handle=%llu\nis-window=%d\n", HandleNumber(w), IsWindow(w) ? 1 : 0);
  } else if (cmd == "pw-dword") {
    const DWORD v = static_cast<DWORD>(Number(a.at(0)));
    SetPasswordValue(REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  } else if (cmd == "pw-text") {
    const char* text = a.at(0);
    // The size of a REG_SZ value includes the closing zero.
    SetPasswordValue(REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(std::strlen(text) + 1));
  } else if (cmd == "pw-binary") {
    // Bytes as hex digits, two per byte: "0100000000" is five bytes.
    const std::string hex = a.at(0);
    std::vector<BYTE> bytes;
    // A last odd digit is dropped: "01000" gives the two bytes 01 and 00.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<BYTE>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    SetPasswordValue(REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  } else if (cmd == "pw-delete") {
    HKEY key = nullptr;
    // Opened, not created: without the key there is nothing to delete, and a value already absent
    // is no failure.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, kPasswordValue);
      RegCloseKey(key);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace host
