/*
 * Keeps 32-bit settings as values under one registry key. OpenKey must succeed before reads and
 * writes, which otherwise fail without touching the registry; CloseKey, also run by the
 * destructor, ends that state.
 */
#include "platform/win32/registry_store.h"

#include <utility>

namespace velorin::win32 {

RegistryStore::RegistryStore(std::string subKey) : subKey_(std::move(subKey)) {}

RegistryStore::~RegistryStore() { CloseKey(); }

bool RegistryStore::OpenKey(bool create) {
  // The old handle goes first, so a failed open leaves the store closed rather than still on the
  // earlier key.
  CloseKey();
  HKEY key = nullptr;
  LONG rc;
  if (create) {
    rc = RegCreateKeyExA(HKEY_CURRENT_USER, subKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &key, nullptr);
  } else {
    rc = RegOpenKeyExA(HKEY_CURRENT_USER, subKey_.c_str(), 0, KEY_ALL_ACCESS, &key);
  }
  if (rc != ERROR_SUCCESS) return false;
  key_ = key;
  return true;
}

StoreRead RegistryStore::ReadDword(const char* name, std::uint32_t& value) {
  if (key_ == nullptr) return StoreRead::Failed;
  // One query into a 4-byte buffer: a missing value and one that does not
  // fit (ERROR_MORE_DATA) both fail; the type is judged only when it fits.
  BYTE buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof buffer;
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key_, name, nullptr, &type, buffer, &size) != ERROR_SUCCESS) {
    return StoreRead::Failed;
  }
  if (type != REG_DWORD) return StoreRead::WrongType;
  // Lowest byte first, as WriteDword lays them out: bytes 2C 01 00 00 give 0x12C, or 300. The
  // failing paths return before this, leaving the caller's `value` as it was.
  value = static_cast<std::uint32_t>(buffer[0]) | (static_cast<std::uint32_t>(buffer[1]) << 8) |
          (static_cast<std::uint32_t>(buffer[2]) << 16) |
          (static_cast<std::uint32_t>(buffer[3]) << 24);
  return StoreRead::Ok;
}

bool RegistryStore::WriteDword(const char* name, std::uint32_t value) {
  if (key_ == nullptr) return false;
  const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                        static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return RegSetValueExA(key_, name, 0, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

void RegistryStore::CloseKey() {
  if (key_ != nullptr) {
    RegCloseKey(key_);
    // Nulled so that a second close, such as the destructor's, does nothing.
    key_ = nullptr;
  }
}

}  // namespace velorin::win32
