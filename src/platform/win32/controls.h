// The child controls a form carries: slider, check box, button and static
// text, each a thin wrapper of one system control window with the
// properties and events the forms are written against.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace velorin::win32 {

// Where a control sits and what it shows at design time; position and size
// in the parent's client pixels.
struct ControlDesign {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string text;
  bool visible = true;
};

class Control {
 public:
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND Handle() const { return handle_; }
  const ControlDesign& Design() const { return design_; }
  const std::string& Text() const { return design_.text; }
  void SetText(const std::string& text);

 protected:
  Control(ControlDesign design, const char* className, DWORD style)
      : design_(std::move(design)), className_(className), style_(style) {}
  // The system control exists: hand it the state it keeps itself.
  virtual void Created() {}
  // SetText changed what the system control shows.
  virtual void TextChanged() {}
  // A notification about this control reached its parent (WM_HSCROLL,
  // WM_VSCROLL or WM_COMMAND, with the message's wParam).
  virtual void Notify(UINT /*message*/, WPARAM /*wParam*/) {}

 private:
  friend class Form;
  void CreateHandle(HWND parent, int id, HINSTANCE instance, HFONT font);
  void Destroyed() { handle_ = nullptr; }

  ControlDesign design_;
  const char* className_;
  DWORD style_;
  HWND handle_ = nullptr;
};

// A horizontal slider with a tick for every value below the track.
// OnChange runs when the program moves it to a new position, and on every
// scroll notification while the user works it, moved or not; setting the
// position it already has runs nothing.
class TrackBar final : public Control {
 public:
  TrackBar(ControlDesign design, int min, int max, int lineSize = 1, int pageSize = 2);

  int Position() const;
  int Min() const { return min_; }
  int Max() const { return max_; }
  // Positions outside the range are brought to its nearer end.
  void SetPosition(int position);
  void SetRange(int min, int max);

  std::function<void()> OnChange;

 private:
  void Created() override;
  void Notify(UINT message, WPARAM wParam) override;
  void Changed() {
    if (OnChange) OnChange();
  }

  int min_;
  int max_;
  int lineSize_;
  int pageSize_;
  int position_;
};

// A check box with its caption left of the box. OnClick runs when the user
// toggles it and when the program changes its state.
class CheckBox final : public Control {
 public:
  explicit CheckBox(ControlDesign design);

  bool Checked() const;
  void SetChecked(bool checked);

  std::function<void()> OnClick;

 private:
  void Created() override;
  void Notify(UINT message, WPARAM wParam) override;

  bool checked_ = false;
};

class Button final : public Control {
 public:
  explicit Button(ControlDesign design);

  std::function<void()> OnClick;

 private:
  void Notify(UINT message, WPARAM wParam) override;
};

// A label. It widens to its text when the text needs more room than the
// design gave it (a longer number, a font with wider letters), so no text
// is ever cut off; it never gets narrower than designed.
class StaticText final : public Control {
 public:
  explicit StaticText(ControlDesign design);

 private:
  void Created() override { FitText(); }
  void TextChanged() override { FitText(); }
  void FitText();
};

}  // namespace velorin::win32
