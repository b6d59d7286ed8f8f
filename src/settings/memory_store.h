// An in-memory settings key with typed values and injectable failures, for
// tests and for shells that keep settings elsewhere.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/saver_settings.h"

namespace velorin {

class MemoryStore final : public SettingsStore {
 public:
  enum class Type { Dword, Text, Binary };
  struct Value {
    Type type = Type::Dword;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Value& o) const { return type == o.type && bytes == o.bytes; }
  };

  // State of the key.
  bool keyExists = false;
  bool openFails = false;    // opening without creating fails
  bool createFails = false;  // opening with create fails
  std::set<std::string> failingWrites;
  std::map<std::string, Value> values;

  // What happened, for assertions.
  std::vector<std::string> writes;  // names, in write order
  int opens = 0;
  int closes = 0;
  bool isOpen = false;

  void SetDword(const std::string& name, std::uint32_t v) {
    Value val;
    val.type = Type::Dword;
    val.bytes.resize(4);
    std::memcpy(val.bytes.data(), &v, 4);
    values[name] = val;
    keyExists = true;
  }
  // A text value stored with its terminating zero, as the registry keeps it.
  void SetText(const std::string& name, const std::string& text) {
    Value val;
    val.type = Type::Text;
    val.bytes.assign(text.begin(), text.end());
    val.bytes.push_back(0);
    values[name] = val;
    keyExists = true;
  }
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  std::uint32_t Dword(const std::string& name) const {
    std::uint32_t v = 0;
    const Value& val = values.at(name);
    std::memcpy(&v, val.bytes.data(), val.bytes.size() < 4 ? val.bytes.size() : 4);
    return v;
  }

  bool OpenKey(bool create) override {
    if (create ? createFails : openFails) return false;
    if (!keyExists && !create) return false;
    keyExists = true;
    isOpen = true;
    ++opens;
    return true;
  }
  StoreRead ReadDword(const char* name, std::uint32_t& value) override {
    auto it = values.find(name);
    if (it == values.end() || it->second.bytes.size() > 4) return StoreRead::Failed;
    if (it->second.type != Type::Dword) return StoreRead::WrongType;
    value = 0;
    std::memcpy(&value, it->second.bytes.data(), it->second.bytes.size());
    return StoreRead::Ok;
  }
  bool WriteDword(const char* name, std::uint32_t value) override {
    if (failingWrites.count(name)) return false;
    SetDword(name, value);
    writes.emplace_back(name);
    return true;
  }
  void CloseKey() override {
    isOpen = false;
    ++closes;
  }
};

}  // namespace velorin
