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

class GlWindow {
 public:
  GlWindow() = default;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The window's device context, its pixel format, a new context made
  // current on this thread, then the scene. Nothing is checked: without a
  // context the frames draw nothing.
  void Attach(HWND window, const SurfaceState& state, int viewportBottom);

  // Clear, RenderFrame, swap the buffers of the current device context.
  // Without a current context it does nothing, not even the animation step.
  void Frame(SaverSession& session);

  // No context current, the context deleted, the device context released;
  // zero handles are skipped.
  void Detach();

  HDC DeviceContext() const { return deviceContext_; }
  HGLRC RenderContext() const { return renderContext_; }

 private:
  HWND window_ = nullptr;
  HDC deviceContext_ = nullptr;
  HGLRC renderContext_ = nullptr;
};

}  // namespace velorin::win32
