// Libraries loaded from the system folder only.
#pragma once

#include <windows.h>

namespace velorin::win32 {

// A library from the system folder only, never one beside the program or in
// the current folder (whoever can write there must not get code run in the
// user's session); the libraries it needs are looked for in the system
// folder first, too. Loaded by full path, which every Windows version
// accepts, unlike the search flags of LoadLibraryEx that Vista and 7 know
// only with a later update. A 32-bit process on 64-bit Windows is sent to
// SysWOW64, as it should be. Null when the system folder cannot be named,
// the path is too long, or the library is not there or cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);

// A function of a system library every process has loaded (kernel32,
// user32), looked up at run time, so that the saver still starts on a
// Windows that lacks it: null there.
template <class F>
F SystemFunction(const char* module, const char* name) {
  HMODULE loaded = GetModuleHandleA(module);
  return loaded == nullptr
             ? nullptr
             : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

}  // namespace velorin::win32
