/*
 * Keeps each control's state in members until its system window exists, hands that state over once
 * in Created, and afterwards asks the window for slider position and check state, because the user
 * changes them there. Changes by the program enter through the setters and changes by the user
 * through Notify; for the slider and the check box both end in the same handler. Setters work
 * before the window is made, and the handler runs then too.
 */
#include "platform/win32/controls.h"

#include <commctrl.h>

#include <algorithm>

namespace velorin::win32 {

void Control::CreateHandle(HWND parent, int id, HINSTANCE instance, HFONT font) {
  const DWORD style = WS_CHILD | style_ | (design_.visible ? WS_VISIBLE : 0);
  handle_ = CreateWindowExA(0, className_, design_.text.c_str(), style, design_.left, design_.top,
                            design_.width, design_.height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (handle_ == nullptr) return;
  // The font goes in before Created, because StaticText measures its text there with the font the
  // window reports.
  if (font != nullptr) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  Created();
}

void Control::SetText(const std::string& text) {
  design_.text = text;
  if (handle_ == nullptr) return;
  SetWindowTextA(handle_, text.c_str());
  TextChanged();
}

TrackBar::TrackBar(ControlDesign design, int min, int max, int lineSize, int pageSize)
    : Control(std::move(design), TRACKBAR_CLASSA,
              WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM),
      min_(min),
      max_(max),
      lineSize_(lineSize),
      pageSize_(pageSize),
      position_(min) {}

void TrackBar::Created() {
  HWND h = Handle();
  SendMessageA(h, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageA(h, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageA(h, TBM_SETTICFREQ, 1, 0);
  SendMessageA(h, TBM_SETLINESIZE, 0, lineSize_);
  SendMessageA(h, TBM_SETPAGESIZE, 0, pageSize_);
  SendMessageA(h, TBM_SETPOS, TRUE, position_);
}

int TrackBar::Position() const {
  // The user moves the thumb inside the system control.
  if (Handle() != nullptr) return static_cast<int>(SendMessageA(Handle(), TBM_GETPOS, 0, 0));
  return position_;
}

void TrackBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  // Compared after clamping: with a range of 0 to 10 and the thumb at 10, a request for 14 becomes
  // 10 and runs no handler.
  if (position == Position()) return;
  position_ = position;
  if (Handle() != nullptr) SendMessageA(Handle(), TBM_SETPOS, TRUE, position);
  Changed();
}

void TrackBar::SetRange(int min, int max) {
  // Read before the new range is sent, since the system control moves its own thumb into range and
  // the change would go unnoticed. At 8, a new range of 0 to 5 gives 5 and one Changed.
  const int before = Position();
  min_ = min;
  // A max below min becomes min, because std::clamp needs ordered bounds.
  max_ = std::max(min, max);
  position_ = std::clamp(before, min_, max_);
  if (Handle() != nullptr) {
    SendMessageA(Handle(), TBM_SETRANGEMIN, FALSE, min_);
    SendMessageA(Handle(), TBM_SETRANGEMAX, TRUE, max_);
    SendMessageA(Handle(), TBM_SETPOS, TRUE, position_);
  }
  if (position_ != before) Changed();
}

void TrackBar::Notify(UINT message, WPARAM /*wParam*/) {
  if (message != WM_HSCROLL && message != WM_VSCROLL) return;
  position_ = Position();
  Changed();
}

CheckBox::CheckBox(ControlDesign design)
    : Control(std::move(design), "BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT) {}

void CheckBox::Created() {
  SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const {
  if (Handle() != nullptr) return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  return checked_;
}

void CheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  checked_ = checked;
  if (Handle() != nullptr) {
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // BM_SETCHECK sends no BN_CLICKED, so the handler is run here.
  if (OnClick) OnClick();
}

void CheckBox::Notify(UINT message, WPARAM wParam) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return;
  // BS_AUTOCHECKBOX has already toggled the box when the click arrives, so this reads the new
  // state.
  checked_ = Checked();
  if (OnClick) OnClick();
}

Button::Button(ControlDesign design)
    : Control(std::move(design), "BUTTON", WS_TABSTOP | BS_PUSHBUTTON) {}

void Button::Notify(UINT message, WPARAM wParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && OnClick) OnClick();
}

StaticText::StaticText(ControlDesign design)
    : Control(std::move(design), "STATIC", SS_LEFTNOWORDWRAP) {}

void StaticText::FitText() {
  HWND h = Handle();
  HDC dc = GetDC(h);
  auto font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, Text().c_str(), static_cast<int>(Text().size()), &extent);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(h, dc);
  // Measured against the designed width, not the current one: designed 40, a text of 55 gives 55,
  // and a later one of 30 returns to 40.
  const int width = std::max<int>(Design().width, extent.cx);
  SetWindowPos(h, nullptr, 0, 0, width, Design().height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace velorin::win32
