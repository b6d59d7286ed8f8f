/*
 * Sets up an OpenGL context that needs no window system and reads back what was drawn on it.
 * Create goes from display to configuration, pbuffer and context, storing each handle as soon as
 * it exists, so that Destroy can undo a setup that stopped halfway. ReadRgb works on the current
 * context and uses the size stored at the end of a successful Create.
 */
#include "platform/headless/offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

namespace velorin {

namespace {

// Not every eglext.h names these; the values are fixed by the extensions.
constexpr EGLenum kPlatformSurfacelessMesa = 0x31DD;  // EGL_PLATFORM_SURFACELESS_MESA
constexpr EGLint kContextProfileMask = 0x30FD;        // EGL_CONTEXT_OPENGL_PROFILE_MASK
constexpr EGLint kCompatibilityProfileBit = 0x2;      // ..._COMPATIBILITY_PROFILE_BIT

// eglGetError reports on the latest EGL call and resets the code, so this has to run before
// Destroy makes further EGL calls.
std::string EglError(const char* step) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return std::string(step) + " failed (EGL error " + code + ")";
}

// Looks for a whole word in a space-separated list. A bare strstr would also accept a name that is
// only part of a longer one, so both ends of a match are checked and the search goes on after a
// partial match. A null list counts as empty.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t len = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len) {
    const bool startOk = (p == list || p[-1] == ' ');
    const bool endOk = (p[len] == ' ' || p[len] == '\0');
    if (startOk && endOk) return true;
  }
  return false;
}

}  // namespace

OffscreenContext::~OffscreenContext() { Destroy(); }

// Does nothing without a display, so it can run repeatedly. Clearing the handles at the end is
// what makes a second call, or a new Create, start afresh.
void OffscreenContext::Destroy() {
  EGLDisplay dpy = static_cast<EGLDisplay>(display_);
  if (!dpy) return;
  // The context is released first: EGL puts off the destruction of a context or surface that is
  // still current.
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  if (surface_) eglDestroySurface(dpy, static_cast<EGLSurface>(surface_));
  eglTerminate(dpy);
  display_ = surface_ = context_ = nullptr;
}

bool OffscreenContext::Create(int width, int height, std::string& error) {
  Destroy();
  // Client extensions belong to no display and can be asked for before one exists; an EGL without
  // them returns null, which HasExtension takes as an empty list.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") || !getPlatformDisplay) {
    error = "EGL has no surfaceless platform (Mesa's EGL is needed: libegl-mesa0)";
    return false;
  }
  EGLDisplay dpy = getPlatformDisplay(kPlatformSurfacelessMesa, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) {
    error = EglError("eglGetPlatformDisplayEXT");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) {
    error = EglError("eglInitialize");
    return false;
  }
  // Stored only after eglInitialize has succeeded; from here on each failure goes through Destroy,
  // which terminates the display.
  display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = EglError("eglBindAPI(OpenGL)");
    Destroy();
    return false;
  }

  // The colour sizes are minimums to eglChooseConfig, so deeper formats and ones with a depth
  // buffer may be returned too; the loop below does the exact match.
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig configs[256];
  EGLint count = 0;
  if (!eglChooseConfig(dpy, wanted, configs, 256, &count)) {
    error = EglError("eglChooseConfig");
    Destroy();
    return false;
  }
  // The saver's pixel format has 8 bits a channel and no depth or stencil
  // buffer; take exactly that, so nothing can depend on a depth buffer.
  EGLConfig chosen = nullptr;
  for (EGLint k = 0; k < count && !chosen; ++k) {
    // Depth and stencil start at -1 so that a failed query cannot pass for "none", which is 0.
    EGLint r = 0, g = 0, b = 0, depth = -1, stencil = -1;
    eglGetConfigAttrib(dpy, configs[k], EGL_RED_SIZE, &r);
    eglGetConfigAttrib(dpy, configs[k], EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(dpy, configs[k], EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(dpy, configs[k], EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(dpy, configs[k], EGL_STENCIL_SIZE, &stencil);
    if (r == 8 && g == 8 && b == 8 && depth == 0 && stencil == 0) chosen = configs[k];
  }
  if (!chosen) {
    error = "EGL offers no 8-bit RGB pbuffer configuration without depth and stencil";
    Destroy();
    return false;
  }

  const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(dpy, chosen, surfaceAttribs);
  if (surface == EGL_NO_SURFACE) {
    // The error text is built before Destroy, while the code still belongs to the failed call.
    error = EglError("eglCreatePbufferSurface") + " for " + std::to_string(width) + "x" +
            std::to_string(height);
    Destroy();
    return false;
  }
  surface_ = surface;

  // OpenGL 1.1 (fixed-function lighting, client vertex arrays) needs the
  // compatibility profile.
  const EGLint contextAttribs[] = {kContextProfileMask, kCompatibilityProfileBit, EGL_NONE};
  EGLContext context = eglCreateContext(dpy, chosen, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    error = EglError("eglCreateContext (OpenGL compatibility profile)");
    Destroy();
    return false;
  }
  context_ = context;
  if (!eglMakeCurrent(dpy, surface, surface, context)) {
    error = EglError("eglMakeCurrent");
    Destroy();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenContext::ReadRgb(std::vector<unsigned char>& rgb) const {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
  std::vector<unsigned char> bottomFirst(rowBytes * static_cast<std::size_t>(height_));
  // Rows are packed without padding. With the default alignment of 4, a picture 5 pixels wide
  // would take 16 bytes a row instead of 15 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
  rgb.resize(bottomFirst.size());
  // OpenGL returns the bottom row first, so the rows are copied in reverse: with height 4, output
  // row 0 comes from row 3.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&rgb[static_cast<std::size_t>(y) * rowBytes],
                &bottomFirst[static_cast<std::size_t>(height_ - 1 - y) * rowBytes], rowBytes);
}

}  // namespace velorin
