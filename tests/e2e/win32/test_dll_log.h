// Shared by the test stand-ins for system libraries and the window hook: one
// line appended to the file that VELORIN_TEST_LOG names, per event.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>

inline void TestLog(const char* format, ...) {
  char path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("VELORIN_TEST_LOG", path, sizeof path) == 0) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
  line[n++] = '\n';
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(f);
}

inline unsigned long long HandleNumber(HWND w) {
  return static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w));
}
