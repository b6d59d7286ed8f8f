#include "platform/win32/system_gl.h"

#include <windows.h>

#include "gl/gl_api.h"
#include "platform/win32/system_library.h"

// Every GL and WGL function the program calls, with the bytes of arguments
// a 32-bit stdcall caller pushes (part of the 32-bit symbol name). A function
// missing here leaves its import slot undefined, and the link fails.
#define VELORIN_GL_ENTRY_POINTS(X) \
  X(glClear, 4)                    \
  X(glClearColor, 16)              \
  X(glColorPointer, 16)            \
  X(glCullFace, 4)                 \
  X(glDisableClientState, 4)       \
  X(glDrawArrays, 12)              \
  X(glEnable, 4)                   \
  X(glEnableClientState, 4)        \
  X(glLightModeli, 8)              \
  X(glLightfv, 12)                 \
  X(glLoadIdentity, 0)             \
  X(glMaterialf, 12)               \
  X(glMaterialfv, 12)              \
  X(glMatrixMode, 4)               \
  X(glNormalPointer, 12)           \
  X(glOrtho, 48)                   \
  X(glVertexPointer, 16)           \
  X(glViewport, 16)                \
  X(wglCreateContext, 4)           \
  X(wglDeleteContext, 4)           \
  X(wglGetCurrentContext, 0)       \
  X(wglGetCurrentDC, 0)            \
  X(wglMakeCurrent, 8)

// The symbol a dllimport call of NAME reads its target from.
#if defined(__i386__)
#define VELORIN_SLOT_SYMBOL(name, bytes) "__imp__" #name "@" #bytes
#else
#define VELORIN_SLOT_SYMBOL(name, bytes) "__imp_" #name
#endif

namespace velorin::win32 {

namespace gl_slots {

// Each slot has the type of the header's declaration, so a call through it
// is the call the header describes.
#define VELORIN_DEFINE_SLOT(name, bytes) \
  decltype(&::name) name __asm__(VELORIN_SLOT_SYMBOL(name, bytes)) = nullptr;
VELORIN_GL_ENTRY_POINTS(VELORIN_DEFINE_SLOT)
#undef VELORIN_DEFINE_SLOT

}  // namespace gl_slots

namespace {

#if defined(__i386__)
// What a stdcall caller pushes: each argument rounded up to 4 bytes.
template <class R, class... A>
constexpr unsigned StackBytes(R(__stdcall*)(A...)) {
  return (0u + ... + static_cast<unsigned>((sizeof(A) + 3) / 4 * 4));
}
#define VELORIN_CHECK_BYTES(name, bytes)                                          \
  static_assert(StackBytes(static_cast<decltype(&::name)>(nullptr)) == (bytes), \
                "wrong argument bytes for " #name);
VELORIN_GL_ENTRY_POINTS(VELORIN_CHECK_BYTES)
#undef VELORIN_CHECK_BYTES
#endif

template <class Fn>
bool Take(HMODULE module, const char* name, Fn& slot) {
  const FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) return false;
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
  return true;
}

}  // namespace

bool LoadSystemGl(std::string& error) {
  const HMODULE module = LoadSystemLibrary("opengl32.dll");
  if (module == nullptr) {
    error = "OpenGL is not available: the system's opengl32.dll could not be loaded.";
    return false;
  }
  // Kept loaded for the life of the process.
#define VELORIN_TAKE(name, bytes)                                                  \
  if (!Take(module, #name, gl_slots::name)) {                                      \
    error = "OpenGL is not available: the system's opengl32.dll lacks " #name "."; \
    return false;                                                                  \
  }
  VELORIN_GL_ENTRY_POINTS(VELORIN_TAKE)
#undef VELORIN_TAKE
  return true;
}

}  // namespace velorin::win32
