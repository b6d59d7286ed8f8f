// The settings store on the Windows registry: one key under
// HKEY_CURRENT_USER, always opened with full access, REG_DWORD values.
#pragma once

#include <windows.h>

#include <string>

#include "settings/saver_settings.h"

namespace velorin::win32 {

class RegistryStore final : public SettingsStore {
 public:
  // The path is relative to HKEY_CURRENT_USER, as the system receives it.
  explicit RegistryStore(std::string subKey = "Software\\Velorin\\");
  ~RegistryStore() override;
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  bool OpenKey(bool create) override;
  StoreRead ReadDword(const char* name, std::uint32_t& value) override;
  bool WriteDword(const char* name, std::uint32_t value) override;
  void CloseKey() override;

 private:
  std::string subKey_;
  HKEY key_ = nullptr;
};

}  // namespace velorin::win32
