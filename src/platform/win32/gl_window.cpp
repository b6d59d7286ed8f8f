/*
 * Binds OpenGL to a window and draws the saver's scene there. Attach takes the device context,
 * sets its pixel format, creates the context and makes it current, and each step needs the one
 * before it. Draw and Reshape then select this window's context before touching the scene, while
 * Swap needs only the device context. Floating-point traps stay masked around the driver calls.
 */
#include "platform/win32/gl_window.h"

#include <GL/gl.h>

#include "gl/gl_scene.h"
#include "platform/win32/fpu_guard.h"
#include "platform/win32/make_window.h"

namespace velorin::win32 {

void SetupPixelFormat(HDC deviceContext) {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 0;
  pfd.iLayerType = PFD_MAIN_PLANE;
  FpuTrapMask masked;
  const int format = ChoosePixelFormat(deviceContext, &pfd);
  // A window's pixel format can be set only once, so this must run a single time per window.
  if (format != 0) SetPixelFormat(deviceContext, format, &pfd);
}

HWND CreatePictureWindow(HWND parent, int left, int top, int width, int height) {
  WindowDesign d;
  d.className = "VelorinPicture";
  d.style = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS;
  d.left = left;
  d.top = top;
  d.width = width;
  d.height = height;
  d.parent = parent;
  return MakeWindow(d);
}

// Overwrites the stored handles without releasing them, so an object already attached must go
// through Detach first.
void GlWindow::Attach(HWND window, int width, int height, int viewportBottom) {
  // No window would mean the whole screen's device context.
  if (window == nullptr) return;
  FpuTrapMask masked;
  window_ = window;
  deviceContext_ = GetDC(window);
  SetupPixelFormat(deviceContext_);
  renderContext_ = wglCreateContext(deviceContext_);
  wglMakeCurrent(deviceContext_, renderContext_);
  InitGL(width, height, viewportBottom);
}

// Several windows of one thread (one per monitor) take turns with their
// contexts.
void GlWindow::MakeCurrent() {
  // Skips the switch when this context is already current, the usual case with a single window.
  if (wglGetCurrentContext() != renderContext_) wglMakeCurrent(deviceContext_, renderContext_);
}

void GlWindow::Frame(SaverSession& session) {
  if (Draw(session)) Swap();
}

bool GlWindow::Draw(SaverSession& session) {
  if (renderContext_ == nullptr) return false;
  FpuTrapMask masked;
  MakeCurrent();
  DrawFrame(session);
  return true;
}

void GlWindow::Swap() {
  if (renderContext_ == nullptr) return;
  FpuTrapMask masked;
  SwapBuffers(deviceContext_);
}

void GlWindow::Reshape(SaverSession& session, int width, int height) {
  if (renderContext_ == nullptr) return;
  FpuTrapMask masked;
  MakeCurrent();
  // The qualified name is needed: a plain Reshape would find this member function instead of the
  // scene's.
  velorin::Reshape(session, width, height, 0);
}

void GlWindow::Detach() {
  FpuTrapMask masked;
  if (renderContext_ != nullptr) {
    // The context is made not current before it is deleted, and the device context it used is
    // released last. Clearing both handles makes a second call harmless.
    wglMakeCurrent(deviceContext_, nullptr);
    wglDeleteContext(renderContext_);
    renderContext_ = nullptr;
  }
  if (deviceContext_ != nullptr) {
    ReleaseDC(window_, deviceContext_);
    deviceContext_ = nullptr;
  }
}

}  // namespace velorin::win32
