#include "settings/saver_settings.h"

namespace velorin {

const char* const kSettingsValueNames[kFieldCount] = {"Speed",  "Bright", "Algoritm",
                                                      "Detail", "Color",  "Rands"};

SaverSettings DefaultSettings() {
  SaverSettings s;
  s.Speed = 50;
  s.Bright = 4;
  s.Algoritm = 1;
  s.Detail = 18;
  s.Color = 3;
  s.Rands = true;
  return s;
}

namespace {

std::string Message(const char* format, const char* name) {
  std::string text(format);
  text.replace(text.find("%s"), 2, name);
  return text;
}

SettingsOutcome Failure(int field, const char* format) {
  SettingsOutcome out;
  out.ok = false;
  out.failedField = field;
  out.message = Message(format, kSettingsValueNames[field]);
  return out;
}

// Closes the key on every path out of an operation.
class OpenKeyGuard {
 public:
  explicit OpenKeyGuard(SettingsStore& store) : store_(store) {}
  ~OpenKeyGuard() { store_.CloseKey(); }
  OpenKeyGuard(const OpenKeyGuard&) = delete;
  OpenKeyGuard& operator=(const OpenKeyGuard&) = delete;

 private:
  SettingsStore& store_;
};

std::uint32_t FieldValue(const SaverSettings& s, int field) {
  switch (field) {
    case kFieldSpeed: return static_cast<std::uint32_t>(s.Speed);
    case kFieldBright: return static_cast<std::uint32_t>(s.Bright);
    case kFieldAlgoritm: return static_cast<std::uint32_t>(s.Algoritm);
    case kFieldDetail: return static_cast<std::uint32_t>(s.Detail);
    case kFieldColor: return static_cast<std::uint32_t>(s.Color);
    default: return s.Rands ? 1u : 0u;
  }
}

void SetField(SaverSettings& s, int field, std::uint32_t v) {
  const auto i = static_cast<std::int32_t>(v);
  switch (field) {
    case kFieldSpeed: s.Speed = i; break;
    case kFieldBright: s.Bright = i; break;
    case kFieldAlgoritm: s.Algoritm = i; break;
    case kFieldDetail: s.Detail = i; break;
    case kFieldColor: s.Color = i; break;
    default: s.Rands = (v != 0); break;
  }
}

SettingsOutcome WriteAll(const SaverSettings& s, SettingsStore& store) {
  for (int f = 0; f < kFieldCount; ++f) {
    if (!store.WriteDword(kSettingsValueNames[f], FieldValue(s, f))) {
      return Failure(f, "Failed to set data for '%s'");
    }
  }
  return {};
}

}  // namespace

SettingsOutcome LoadSettings(SaverSettings& settings, SettingsStore& store) {
  if (store.OpenKey(false)) {
    OpenKeyGuard guard(store);
    for (int f = 0; f < kFieldCount; ++f) {
      std::uint32_t v = 0;
      switch (store.ReadDword(kSettingsValueNames[f], v)) {
        case StoreRead::Ok: SetField(settings, f, v); break;
        case StoreRead::Failed: return Failure(f, "Failed to get data for '%s'");
        case StoreRead::WrongType: return Failure(f, "Invalid data type for '%s'");
      }
    }
  }
  // First run: Color and Rands take no part in the test.
  if (settings.Speed == 0 && settings.Bright == 0 && settings.Algoritm == 0 &&
      settings.Detail == 0) {
    settings = DefaultSettings();
    if (store.OpenKey(true)) {
      OpenKeyGuard guard(store);
      return WriteAll(settings, store);
    }
  }
  return {};
}

SettingsOutcome SaveSettings(const SaverSettings& settings, SettingsStore& store) {
  if (!store.OpenKey(true)) return {};
  OpenKeyGuard guard(store);
  return WriteAll(settings, store);
}

void ApplyDefaultsFrom(SaverSettings& settings, int firstField) {
  const SaverSettings d = DefaultSettings();
  for (int f = firstField < 0 ? 0 : firstField; f < kFieldCount; ++f) {
    SetField(settings, f, FieldValue(d, f));
  }
}

}  // namespace velorin
