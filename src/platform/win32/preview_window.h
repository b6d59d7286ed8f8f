// The preview: a small live picture inside a window of the system's
// display-settings dialog (the preview area), drawn by the user-interface
// thread, kept repainting by a second thread until the area goes away or a
// key is allowed to end it.
#pragma once

#include <windows.h>

#include "surface/worker_pool.h"

namespace velorin::win32 {

// Makes the window (a child covering `area`, or a topmost 640 x 480 popup at
// the top left of the screen when `area` is null) and the repaint thread,
// and runs the message loop to its end. A handle that names no window ends
// it at once: there is nowhere of ours to draw. Generation and frames run on
// the process's `pool`.
void RunPreviewMode(HWND area, WorkerPool& pool);

}  // namespace velorin::win32
