// OpenGL from the system folder only. opengl32.dll is no KnownDLL: were it
// imported, a copy beside the program (a saver unpacked into Downloads) would
// be loaded and run before WinMain. So the program imports no OpenGL at all;
// the GL and WGL functions it calls are taken by name from the system
// folder's opengl32.dll at start-up, into the import slots through which the
// (dllimport) declarations of <GL/gl.h> and <wingdi.h> call.
#pragma once

#include <string>

namespace velorin::win32 {

// Loads the system folder's opengl32.dll and fills every GL and WGL entry
// point the program calls. Must run before any pixel format is set: gdi32
// then loads opengl32 by name and has to find this one already loaded.
// False, with `error` set to a message for the user, when the library cannot
// be loaded or lacks one of them; nothing may then call GL.
bool LoadSystemGl(std::string& error);

}  // namespace velorin::win32
