// The small window layer the saver's forms are written against: the
// application object (title, main form, message loop, error box), forms
// with named event handlers, timers, and the child controls a form carries
// (controls.h). A form hands each control the notifications about it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/controls.h"

namespace velorin::win32 {

class Form;

class Application {
 public:
  static Application& Get();

  void Initialize(HINSTANCE instance) { instance_ = instance; }
  HINSTANCE Instance() const { return instance_; }

  // The application title: the caption of every error box.
  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::string& Title() const { return title_; }

  // Creates a form: its window (hidden), then FormCreate, then its timers.
  // A form designed to end the application (FormDesign::endsApplication)
  // is shown by Run; any other visible one at once.
  // When the window cannot be made, says so in the error box (if the form
  // asks for it) and gives null, the form freed at once: FormCreate never
  // runs without a window to draw on, and a retry leaves nothing behind.
  template <class F, class... Args>
  F* CreateForm(Args&&... args) {
    auto form = std::make_unique<F>(std::forward<Args>(args)...);
    F* raw = form.get();
    forms_.push_back(std::move(form));
    if (Realize(*raw)) return raw;
    forms_.pop_back();
    return nullptr;
  }
  std::size_t Forms() const { return forms_.size(); }

  // Closes a form (if still open) and frees it, so that a window gone while
  // the program runs leaves nothing behind. Not from the form's own handler.
  void DestroyForm(Form* form);
  // Every form closed and freed: at the end of the program, before the
  // objects they refer to go.
  void DestroyForms();

  // With a form open that ends the application: shows it and dispatches
  // messages until Terminate. Without one, returns at once.
  void Run();
  void Terminate();

  // The error box: the message, an OK button, captioned with the title.
  void ShowError(const std::string& message);

 private:
  bool Realize(Form& form);
  bool PreviewKey(MSG& msg);
  bool TabKey(const MSG& msg);

  HINSTANCE instance_ = nullptr;
  std::string title_;
  std::vector<std::unique_ptr<Form>> forms_;
};

class Timer {
 public:
  UINT Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Runs again with a new interval, from now.
  void Restart(UINT interval);

 private:
  friend class Form;
  Timer(HWND* owner, UINT_PTR id, UINT interval, std::function<void()> onTimer)
      : owner_(owner), id_(id), interval_(interval), onTimer_(std::move(onTimer)) {}
  void Start();

  HWND* owner_;
  UINT_PTR id_;
  UINT interval_;
  std::function<void()> onTimer_;
  bool enabled_ = true;
  bool started_ = false;
};

// What a form is at design time.
struct FormDesign {
  const char* className = "VelorinForm";
  std::string caption;
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
  COLORREF background = RGB(0, 0, 0);
  int clientWidth = 320;
  int clientHeight = 240;
  bool keyPreview = false;  // the form's FormKeyDown sees keys before its controls
  bool centred = true;      // centred on the screen when shown
  bool visible = true;      // shown once its creation is complete
  // Extra pixels of the form's colour between the frame and the client area.
  int borderWidth = 0;
  // The font the form's controls show their text in; none when the face is
  // empty. The height is the character height in pixels.
  std::string fontFace;
  int fontHeight = 0;
  int fontWeight = FW_NORMAL;
  // Whether a window that cannot be made is told in the error box; a form
  // the program can do without goes quietly.
  bool reportFailure = true;
  // Whether closing the form (or its window going any other way) ends the
  // application's loop: the program's main form. Its own design says so,
  // so that no list of forms has to remember which one it was.
  bool endsApplication = false;
  // Created DPI-unaware, so the system scales the window as a whole on a
  // high-DPI display and its layout stays in the pixels it was designed in.
  // Switches the calling thread for good: the form's code then measures in
  // the same pixels as its window.
  bool systemScaled = false;
};

class Form {
 public:
  explicit Form(FormDesign design) : design_(std::move(design)) {}
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND Handle() const { return handle_; }
  const FormDesign& Design() const { return design_; }
  bool Active() const { return handle_ != nullptr && GetActiveWindow() == handle_; }
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);
  // The outer size, frame included.
  void SetSize(int width, int height);
  void Show();
  // Asks FormCloseQuery; when allowed, runs FormClose and destroys the
  // window. Closing a form that ends the application ends its loop.
  void Close();

  // Event handlers, named as the forms bind them. Setting key to 0 in
  // FormKeyDown keeps the key from the focused control.
  virtual void FormCreate() {}
  virtual void FormKeyDown(WORD& /*key*/, UINT /*shiftState*/) {}
  virtual void FormMouseMove(UINT /*shiftState*/, int /*x*/, int /*y*/) {}
  virtual bool FormCloseQuery() { return true; }
  virtual void FormClose() {}

 protected:
  // Timers belong to the form and start ticking once FormCreate is done.
  Timer* AddTimer(UINT interval, std::function<void()> onTimer);
  // Controls belong to the form; their windows are made right after the
  // form's, before FormCreate, in the order they were added (the tab order).
  template <class C, class... Args>
  C* AddControl(Args&&... args) {
    auto control = std::make_unique<C>(std::forward<Args>(args)...);
    C* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }
  // Messages a form handles itself, ahead of the layer's own handling:
  // return true with the result to stop default processing.
  virtual bool HandleMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                             LRESULT& /*result*/) {
    return false;
  }

 private:
  friend class Application;
  void CreateHandle(HINSTANCE instance);
  void CreateControls(HINSTANCE instance);
  Control* ControlOf(HWND window) const;
  void RestoreFocus();
  void PaintBorder();
  void StartTimers();
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  FormDesign design_;
  HWND handle_ = nullptr;
  HBRUSH backgroundBrush_ = nullptr;
  HFONT font_ = nullptr;
  HWND focused_ = nullptr;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool closing_ = false;
};

}  // namespace velorin::win32
