/*
 * Loads and saves settings through a SettingsStore, driven by kSettingsTable: its order is the
 * order of reads and writes, and its readAlone flag splits the values into two groups. A load
 * takes the strict group first, where one bad value ends the reading and becomes the outcome. The
 * lenient group follows and can't change that outcome. Each group opens the key for itself, and a
 * guard closes it after every successful open.
 */
#include "settings/saver_settings.h"

#include "settings/settings_table.h"

namespace velorin {

SaverSettings DefaultSettings() {
  SaverSettings s;
  for (const SettingSpec& entry : kSettingsTable) SetSetting(s, entry.field, entry.defaultValue);
  return s;
}

SaverSettings PreviewSettings() {
  SaverSettings s;
  s.Speed = 40;
  s.Detail = 18;
  s.Rands = true;
  s.Color = 3;
  s.Bright = 4;
  return s;
}

const char* ValueName(int field) { return kSettingsTable[field].valueName; }

namespace {

// The format must contain %s: without it find returns npos and replace throws.
std::string Message(const char* format, const char* name) {
  std::string text(format);
  text.replace(text.find("%s"), 2, name);
  return text;
}

SettingsOutcome Failure(int field, const char* format) {
  SettingsOutcome out;
  out.ok = false;
  out.failedField = field;
  out.message = Message(format, ValueName(field));
  return out;
}

// Closes the key on every path out of an operation.
class OpenKeyGuard {
 public:
  // Construct this only after OpenKey has succeeded, because the destructor closes the key
  // unconditionally.
  explicit OpenKeyGuard(SettingsStore& store) : store_(store) {}
  ~OpenKeyGuard() { store_.CloseKey(); }
  OpenKeyGuard(const OpenKeyGuard&) = delete;
  OpenKeyGuard& operator=(const OpenKeyGuard&) = delete;

 private:
  SettingsStore& store_;
};

// The six, and with `alone` the values read alone after them.
SettingsOutcome WriteAll(const SaverSettings& s, SettingsStore& store, bool alone) {
  // Nothing is rolled back: values written before a failing one stay in the store.
  for (int f = 0; f < kFieldCount; ++f) {
    if (kSettingsTable[f].readAlone && !alone) continue;
    if (!store.WriteDword(ValueName(f),
                          static_cast<std::uint32_t>(GetSetting(s, static_cast<SettingsField>(f))))) {
      return Failure(f, "Failed to set data for '%s'");
    }
  }
  return {};
}

SettingsOutcome LoadSix(SaverSettings& settings, SettingsStore& store) {
  // A key that can't be opened is no error here. The settings stay as the caller passed them, so
  // zeroed ones go on to the first-run test.
  if (store.OpenKey(false)) {
    OpenKeyGuard guard(store);
    for (int f = 0; f < kFieldCount; ++f) {
      if (kSettingsTable[f].readAlone) continue;
      std::uint32_t v = 0;
      switch (store.ReadDword(ValueName(f), v)) {
        case StoreRead::Ok:
          SetSetting(settings, static_cast<SettingsField>(f), static_cast<std::int32_t>(v));
          break;
        // Returning here skips the first-run test and leaves the fields already read in settings;
        // failedField tells the caller where ApplyDefaultsFrom should start.
        case StoreRead::Failed: return Failure(f, "Failed to get data for '%s'");
        case StoreRead::WrongType: return Failure(f, "Invalid data type for '%s'");
      }
    }
  }
  // First run: Color and Rands take no part in the test.
  if (settings.Speed == 0 && settings.Bright == 0 && settings.Algoritm == 0 &&
      settings.Detail == 0) {
    // Applied before the key is created, so the defaults hold in memory even if that fails.
    ApplyDefaultsFrom(settings, 0);
    if (store.OpenKey(true)) {
      OpenKeyGuard guard(store);
      return WriteAll(settings, store, false);
    }
  }
  return {};
}

// Never an error and never a write: anything but a good value is the default.
void LoadAlone(SaverSettings& settings, SettingsStore& store) {
  // Defaults go in first, so the early return and every rejected value below simply leave them in
  // place.
  for (const SettingSpec& entry : kSettingsTable) {
    if (entry.readAlone) SetSetting(settings, entry.field, entry.defaultValue);
  }
  if (!store.OpenKey(false)) return;
  OpenKeyGuard guard(store);
  for (const SettingSpec& entry : kSettingsTable) {
    std::uint32_t v = 0;
    // The range test sees the signed value: a stored 0xFFFFFFFF becomes -1, falls below Displays'
    // low of 0 and is rejected.
    if (entry.readAlone && store.ReadDword(entry.valueName, v) == StoreRead::Ok &&
        InRange(entry, static_cast<std::int32_t>(v))) {
      SetSetting(settings, entry.field, static_cast<std::int32_t>(v));
    }
  }
}

}  // namespace

SettingsOutcome LoadSettings(SaverSettings& settings, SettingsStore& store) {
  const SettingsOutcome six = LoadSix(settings, store);
  LoadAlone(settings, store);
  return six;
}

SettingsOutcome SaveSettings(const SaverSettings& settings, SettingsStore& store) {
  if (!store.OpenKey(true)) return {};
  OpenKeyGuard guard(store);
  return WriteAll(settings, store, true);
}

void ApplyDefaultsFrom(SaverSettings& settings, int firstField) {
  const SaverSettings d = DefaultSettings();
  // A negative start, such as the -1 failedField holds on success, resets all six. Starting at 3
  // resets Detail, Color and Rands and keeps Speed, Bright and Algoritm.
  for (int f = firstField < 0 ? 0 : firstField; f < kFieldCount; ++f) {
    if (kSettingsTable[f].readAlone) continue;
    const auto field = static_cast<SettingsField>(f);
    SetSetting(settings, field, GetSetting(d, field));
  }
}

}  // namespace velorin
