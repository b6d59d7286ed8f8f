#include "platform/win32/system_library.h"

#include <cstring>

namespace velorin::win32 {

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  // The length without the terminating zero on success; the size needed,
  // which is larger than the buffer, when it does not fit; 0 on failure.
  const UINT length = GetSystemDirectoryA(path, sizeof path);
  if (length == 0 || length >= sizeof path) return nullptr;
  const std::size_t nameLength = std::strlen(name);
  if (length + 1 + nameLength + 1 > sizeof path) return nullptr;
  path[length] = '\\';
  std::memcpy(path + length + 1, name, nameLength + 1);
  // With a full path this makes the library's own dependencies come from
  // its folder before the program's.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace velorin::win32
