#include "platform/win32/password.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/fpu_guard.h"
#include "platform/win32/system_library.h"

namespace velorin::win32 {

namespace {

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND owner);
using PwdChangePasswordAFn = DWORD(WINAPI*)(LPCSTR provider, HWND parent, DWORD reserved1,
                                             LPVOID reserved2);

// Load failures of the old loader came back as small numbers, not null.
bool Loaded(HMODULE module) { return reinterpret_cast<UINT_PTR>(module) > 32; }

template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool VerifySaverPassword(HWND owner) {
  // The provider's code and its dialog may leave the FPU changed.
  FpuTrapMask masked;
  bool result = true;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return true;
  }
  // Whatever the value's type, its first four bytes are the number; a value
  // of fewer bytes is completed with zero bytes (so the text "1" is 0x31),
  // and a longer one fails to read.
  BYTE buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  const LONG read = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr, buffer, &size);
  std::uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  if (read != ERROR_SUCCESS || value == 0) {
    RegCloseKey(key);
    return true;
  }
  HMODULE library = LoadSystemLibrary("PASSWORD.CPL");
  if (!Loaded(library)) {
    RegCloseKey(key);
    return true;
  }
  const auto verify = Lookup<VerifyScreenSavePwdFn>(library, "VerifyScreenSavePwd");
  // The dialog needs the cursor, which a running saver has hidden.
  ShowCursor(TRUE);
  if (verify != nullptr) result = verify(owner) != 0;
  ShowCursor(FALSE);
  FreeLibrary(library);
  RegCloseKey(key);
  return result;
}

void ChangeSaverPassword(HWND parent) {
  FpuTrapMask masked;
  HMODULE library = LoadSystemLibrary("MPR.DLL");
  if (!Loaded(library)) return;
  const auto change = Lookup<PwdChangePasswordAFn>(library, "PwdChangePasswordA");
  if (change != nullptr) change("SCRSAVE", parent, 0, nullptr);
  FreeLibrary(library);
}

}  // namespace velorin::win32
