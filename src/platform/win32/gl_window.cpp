#include "platform/win32/gl_window.h"

#include <GL/gl.h>

#include "platform/win32/fpu_guard.h"
#include "render/gl_scene.h"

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
  if (format != 0) SetPixelFormat(deviceContext, format, &pfd);
}

void AttachGL(HWND window, HDC& deviceContext, HGLRC& renderContext, const SaverState& state,
              int viewportBottom) {
  FpuTrapMask masked;
  deviceContext = GetDC(window);
  SetupPixelFormat(deviceContext);
  renderContext = wglCreateContext(deviceContext);
  wglMakeCurrent(deviceContext, renderContext);
  InitGL(state, viewportBottom);
}

void DrawFrame(SaverState& state) {
  // Without a current context there is nothing to draw on, and the frame's
  // animation step would run unseen.
  if (wglGetCurrentContext() == nullptr) return;
  FpuTrapMask masked;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderFrame(state);
  SwapBuffers(wglGetCurrentDC());
}

void DetachGL(HWND window, HDC& deviceContext, HGLRC& renderContext) {
  FpuTrapMask masked;
  if (renderContext != nullptr) {
    wglMakeCurrent(deviceContext, nullptr);
    wglDeleteContext(renderContext);
    renderContext = nullptr;
  }
  if (deviceContext != nullptr) {
    ReleaseDC(window, deviceContext);
    deviceContext = nullptr;
  }
}

}  // namespace velorin::win32
