// The test host's steps for the settings window (host.cpp has the list of
// the others).
#include "host.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace host {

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

}  // namespace host
