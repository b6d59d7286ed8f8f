// The packaging tests' eyes inside Wine: a console program that looks at
// what the installers did and what they show, through the Windows API.
// Prints key=value lines.
//
//   probe dialog MS     waits up to MS ms for a message box; prints its
//                       caption and text, presses its button, waits for it
//                       to close (box=0 when none came)
//   probe saver MS [keep]  waits up to MS ms for a visible window of a
//                       process whose program is a velorin.scr; prints that
//                       program's path and the window's size, then ends the
//                       process (unless keep)
//   probe savers [end]  counts the running processes of a velorin*.scr
//                       program (running=N), ending them when asked
//   probe short FILE    the file's short (8.3) path, as the system gives it
//   probe version FILE  the file's version resource
//   probe walk MS       goes through an installer's wizard by pressing its
//                       default button (Next, Install, Finish) on each page;
//                       prints each page's check boxes with their state and
//                       unticks them before leaving, so the last page starts
//                       nothing
#include <windows.h>
#include <tlhelp32.h>

#include "../win32/read_value.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

std::wstring TextOf(HWND w) {
  wchar_t buf[4096];
  const int n = GetWindowTextW(w, buf, 4096);
  return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring ClassOf(HWND w) {
  wchar_t buf[256];
  const int n = GetClassNameW(w, buf, 256);
  return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// One line: line breaks become " | " so the text fits a key=value line.
std::string OneLine(const std::wstring& w) {
  std::string s = Utf8(w), out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') continue;
    if (s[i] == '\n') {
      out += " | ";
    } else {
      out += s[i];
    }
  }
  return out;
}

BOOL CALLBACK CollectWindow(HWND w, LPARAM p) {
  reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
  return TRUE;
}

std::vector<HWND> TopWindows() {
  std::vector<HWND> all;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

HWND FindMessageBox() {
  for (HWND w : TopWindows()) {
    if (IsWindowVisible(w) && ClassOf(w) == L"#32770") return w;
  }
  return nullptr;
}

int Dialog(DWORD ms) {
  const DWORD start = GetTickCount();
  HWND box = nullptr;
  while (!(box = FindMessageBox()) && GetTickCount() - start < ms) Sleep(100);
  if (!box) {
    std::printf("box=0\n");
    return 0;
  }
  Sleep(300);  // let it finish laying out its text
  std::printf("box=1\ncaption=%s\n", OneLine(TextOf(box)).c_str());
  std::wstring text;
  HWND button = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const std::wstring cls = ClassOf(c);
    if (cls == L"Static" && !TextOf(c).empty()) text += (text.empty() ? L"" : L"\n") + TextOf(c);
    if (cls == L"Button" && !button) button = c;
  }
  std::printf("text=%s\n", OneLine(text).c_str());
  if (button) {
    std::printf("button=%s\n", OneLine(TextOf(button)).c_str());
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  }
  const DWORD closing = GetTickCount();
  while (IsWindow(box) && GetTickCount() - closing < 10000) Sleep(100);
  std::printf("closed=%d\n", IsWindow(box) ? 0 : 1);
  return 0;
}

std::wstring ImageOf(DWORD pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return {};
  wchar_t buf[MAX_PATH * 2];
  DWORD n = MAX_PATH * 2;
  std::wstring path;
  if (QueryFullProcessImageNameW(p, 0, buf, &n)) path.assign(buf, n);
  CloseHandle(p);
  return path;
}

bool IsSaverImage(const std::wstring& path) {
  const std::wstring tail = L"\\velorin.scr";
  return path.size() >= tail.size() &&
         _wcsicmp(path.c_str() + path.size() - tail.size(), tail.c_str()) == 0;
}

int Saver(DWORD ms, bool keep) {
  const DWORD start = GetTickCount();
  for (;;) {
    for (HWND w : TopWindows()) {
      if (!IsWindowVisible(w)) continue;
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      const std::wstring image = ImageOf(pid);
      if (!IsSaverImage(image)) continue;
      RECT r{};
      GetWindowRect(w, &r);
      std::printf("window=1\npath=%s\nsize=%ldx%ld\n", Utf8(image).c_str(), r.right - r.left,
                  r.bottom - r.top);
      if (keep) return 0;
      HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
      const bool ended = p && TerminateProcess(p, 0) && WaitForSingleObject(p, 10000) == WAIT_OBJECT_0;
      if (p) CloseHandle(p);
      std::printf("ended=%d\n", ended ? 1 : 0);
      return 0;
    }
    if (GetTickCount() - start >= ms) break;
    Sleep(200);
  }
  std::printf("window=0\n");
  return 0;
}

// A saver's program, also one renamed aside (velorin.scr.old...).
bool IsAnySaverName(const wchar_t* exe) {
  std::wstring name(exe);
  for (wchar_t& c : name) c = towlower(c);
  return name.rfind(L"velorin", 0) == 0 && name.find(L".scr") != std::wstring::npos;
}

int Savers(bool end) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) {
    std::printf("running=unknown\n");
    return 1;
  }
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  int running = 0, ended = 0;
  for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) {
    if (!IsAnySaverName(e.szExeFile)) continue;
    ++running;
    if (!end) continue;
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, e.th32ProcessID);
    if (p && TerminateProcess(p, 0) && WaitForSingleObject(p, 10000) == WAIT_OBJECT_0) ++ended;
    if (p) CloseHandle(p);
  }
  CloseHandle(snap);
  std::printf("running=%d\n", running);
  if (end) std::printf("ended=%d\n", ended);
  return 0;
}

int Short(const wchar_t* file) {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetShortPathNameW(file, buf, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) {
    std::printf("short=none\n");
    return 1;
  }
  std::printf("short=%s\n", Utf8(std::wstring(buf, n)).c_str());
  return 0;
}

int Version(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<unsigned char> data(size ? size : 1);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (!size || !GetFileVersionInfoW(file, 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || !fixed) {
    std::printf("version=none\n");
    return 0;
  }
  std::printf("file-version=%u.%u.%u.%u\n", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
              static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)),
              static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
              static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));
  wchar_t* text = nullptr;
  if (VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                     reinterpret_cast<void**>(&text), &len) && text) {
    std::printf("product-version=%s\n", Utf8(text).c_str());
  }
  return 0;
}

BOOL CALLBACK CollectChild(HWND w, LPARAM p) {
  reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
  return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> all;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

bool IsCheckBox(HWND w) {
  const LONG type = GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK;
  return ClassOf(w) == L"Button" &&
         (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE);
}

// The wizard: a visible dialog whose caption names the product.
HWND FindWizard() {
  for (HWND w : TopWindows()) {
    if (IsWindowVisible(w) && ClassOf(w) == L"#32770" && TextOf(w).find(L"Velorin") != std::wstring::npos) {
      return w;
    }
  }
  return nullptr;
}

int Walk(DWORD ms) {
  const DWORD start = GetTickCount();
  HWND wizard = nullptr;
  while (!(wizard = FindWizard()) && GetTickCount() - start < ms) Sleep(100);
  if (!wizard) {
    std::printf("wizard=0\n");
    return 0;
  }
  std::printf("wizard=1\n");
  std::wstring previous, last;
  int pages = 0;
  while (IsWindow(wizard) && GetTickCount() - start < ms) {
    Sleep(300);
    HWND next = GetDlgItem(wizard, 1);
    if (!next || !IsWindowEnabled(next) || !IsWindowVisible(next)) continue;
    // A page is known by the texts it shows.
    std::wstring signature;
    std::vector<HWND> boxes;
    for (HWND c : Descendants(wizard)) {
      if (!IsWindowVisible(c)) continue;
      signature += TextOf(c) + L"\n";
      if (IsCheckBox(c)) boxes.push_back(c);
    }
    // Pressed only once it has stood still for a poll: a page that moves on
    // by itself (the progress page, when the install is done) would pass
    // the press on to the next one, unread.
    const bool settled = signature == previous;
    previous = signature;
    if (!settled || signature == last) continue;
    last = signature;
    ++pages;
    std::printf("page=%d button=%s\n", pages, OneLine(TextOf(next)).c_str());
    for (HWND b : boxes) {
      std::printf("checkbox=%s:%d\n", OneLine(TextOf(b)).c_str(),
                  SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
      SendMessageW(b, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(next));
  }
  std::printf("closed=%d\n", IsWindow(wizard) ? 0 : 1);
  return 0;
}

// A time in ms given as an argument: a number of 0 or more (e2e::ReadValue),
// else a usage error.
bool Milliseconds(const wchar_t* text, DWORD* ms) {
  long long v = 0;
  if (!e2e::ReadValue(text, &v) || v < 0 || v > 0x7fffffff) {
    std::fprintf(stderr, "probe: not a time in ms: %ls\n", text);
    return false;
  }
  *ms = static_cast<DWORD>(v);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD ms = 0;
  if (argc >= 3 && std::wcscmp(argv[1], L"dialog") == 0) return Milliseconds(argv[2], &ms) ? Dialog(ms) : 2;
  if (argc >= 3 && std::wcscmp(argv[1], L"saver") == 0) {
    if (!Milliseconds(argv[2], &ms)) return 2;
    return Saver(ms, argc >= 4 && std::wcscmp(argv[3], L"keep") == 0);
  }
  if (argc >= 2 && std::wcscmp(argv[1], L"savers") == 0) {
    return Savers(argc >= 3 && std::wcscmp(argv[2], L"end") == 0);
  }
  if (argc >= 3 && std::wcscmp(argv[1], L"short") == 0) return Short(argv[2]);
  if (argc >= 3 && std::wcscmp(argv[1], L"version") == 0) return Version(argv[2]);
  if (argc >= 3 && std::wcscmp(argv[1], L"walk") == 0) return Milliseconds(argv[2], &ms) ? Walk(ms) : 2;
  std::fprintf(stderr,
               "usage: probe dialog MS | saver MS [keep] | savers [end] | short FILE | version FILE | walk MS\n");
  return 2;
}
