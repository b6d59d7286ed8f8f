// The preview: a small live picture inside a window of the system's
// display-settings dialog (the preview area), drawn by the user-interface
// thread, kept repainting by a second thread until the area goes away or a
// key is allowed to end it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace velorin::win32 {

// The preview window class.
constexpr char kPreviewClassName[] = "VelorinPreview";
// The popup's size when no preview area is given (handle 0 or missing);
// the popup sits at the top left of the screen.
constexpr int kPopupWidth = 640;
constexpr int kPopupHeight = 480;

// The preview window; written once before the repaint thread starts.
extern HWND PreviewWindow;
// 1 once a key was allowed to end the preview; written by the window
// procedure, read by the repaint thread.
extern std::atomic<std::uint8_t> PreviewQuit;

// Reads the area's handle from the second command-line argument, makes the
// window and the repaint thread, runs the message loop to its end. A handle
// that names no window ends it at once: there is nowhere of ours to draw.
void RunPreviewMode();

// The window (a child covering the area, or a topmost popup when `parent`
// is 0), the fixed settings, the grid and the OpenGL context. Null when the
// window could not be made.
HWND CreatePreviewWindow(int width, int height, HWND parent);

// Invalidates the window every 40 ms until PreviewQuit is set, then posts
// WM_DESTROY to it. No OpenGL, grid, settings or random source here.
DWORD WINAPI PreviewRepaintThread(LPVOID parameter);

// Clear, one frame, swap.
void PaintPreview();

LRESULT CALLBACK PreviewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velorin::win32
