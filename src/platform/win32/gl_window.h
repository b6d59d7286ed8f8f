// OpenGL on one window: its device context and its GL context, made in the
// set-up order every drawing window shares, the frame, and the teardown.
#pragma once

#include <windows.h>

#include "app/session.h"

namespace velorin::win32 {

// Asks for a double-buffered RGBA format of 32 colour bits without depth
// buffer and sets it when the system offers one; a failure leaves the
// device context without a pixel format.
void SetupPixelFormat(HDC deviceContext);

// A child window that only shows a picture: a device context of its own
// (the pixel format belongs to it, not to the parent), disabled so that it
// never takes the focus or input, and clipped by its siblings. Drawing in a
// window of its own keeps OpenGL off the parent, whose controls then paint
// as ordinary children. Null when it cannot be made.
HWND CreatePictureWindow(HWND parent, int left, int top, int width, int height);

class GlWindow {
 public:
  GlWindow() = default;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The window's device context, its pixel format, a new context made
  // current on this thread, then the scene for a picture of width x height.
  // Nothing is checked: without a context the frames draw nothing.
  void Attach(HWND window, int width, int height, int viewportBottom);

  // Makes this window's context current, DrawFrame, then swaps its buffers.
  // Without a context it does nothing, not even the animation step.
  void Frame(SaverSession& session);
  // The two halves of a frame, for a desk of several windows that draws
  // them all before it swaps any: Draw is false (nothing drawn) without a
  // context.
  bool Draw(SaverSession& session);
  void Swap();
  bool HasContext() const { return renderContext_ != nullptr; }

  // A new picture size: the session's grid and the viewport (bottom 0), on
  // this window's context.
  void Reshape(SaverSession& session, int width, int height);

  // No context current, the context deleted, the device context released;
  // zero handles are skipped.
  void Detach();

  HDC DeviceContext() const { return deviceContext_; }
  HGLRC RenderContext() const { return renderContext_; }

 private:
  void MakeCurrent();

  HWND window_ = nullptr;
  HDC deviceContext_ = nullptr;
  HGLRC renderContext_ = nullptr;
};

}  // namespace velorin::win32
