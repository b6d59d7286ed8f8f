// OpenGL on a window: the pixel format, the set-up order, the frame and the
// teardown that every drawing window shares.
#pragma once

#include <windows.h>

#include "surface/state.h"

namespace velorin::win32 {

// Asks for a double-buffered RGBA format of 32 colour bits without depth
// buffer and sets it when the system offers one; a failure leaves the
// device context without a pixel format.
void SetupPixelFormat(HDC deviceContext);

// The window's device context, its pixel format, a new context made current
// on this thread, then the scene. Nothing is checked: without a context the
// frames draw nothing.
void AttachGL(HWND window, HDC& deviceContext, HGLRC& renderContext, const SaverState& state,
              int viewportBottom);

// Clear, RenderFrame, swap the buffers of the current device context.
void DrawFrame(SaverState& state);

// No context current, the context deleted, the device context released;
// zero handles are skipped. Both handles are zero afterwards.
void DetachGL(HWND window, HDC& deviceContext, HGLRC& renderContext);

}  // namespace velorin::win32
