/*
 * Describes each setting in one table row and reads, writes, checks and clamps values through
 * those rows. A row's member pointer leads from a field number to the SaverSettings member, so no
 * function needs a case per setting. SpecOf indexes the table by field number, so rows must stand
 * in SettingsField order.
 */
#include "settings/settings_table.h"

#include <algorithm>

namespace velorin {

namespace {
// WordOf indexes this by value - low, so the order must follow DisplaysChoice.
const char* const kDisplaysWords[] = {"all", "primary"};
}  // namespace

// Each row sets just one of the two member pointers; a null number is what marks a flag.
const SettingSpec kSettingsTable[kFieldCount] = {
    {kFieldSpeed, "Speed", "speed", "Speed", 0, 100, 50, "animation speed",
     &SaverSettings::Speed, nullptr},
    {kFieldBright, "Bright", "effects", "Effects", 1, 10, 4, "relief effect",
     &SaverSettings::Bright, nullptr},
    {kFieldAlgoritm, "Algoritm", "fractal", "Fractal", 1, 30, 1, "pattern",
     &SaverSettings::Algoritm, nullptr},
    {kFieldDetail, "Detail", "detail", "Detailed", 1, 20, 18, "grid density",
     &SaverSettings::Detail, nullptr},
    {kFieldColor, "Color", "color", "Color", 1, 10, 3, "colour mode", &SaverSettings::Color,
     nullptr},
    {kFieldRands, "Rands", "random", "Random", 0, 1, 1,
     "pick the pattern at random at every start", nullptr, &SaverSettings::Rands},
    {kFieldDisplays, "Displays", "displays", "Primary display only", kEveryDisplay,
     kPrimaryDisplayOnly, kEveryDisplay,
     "the field on every monitor, or on the primary only\nwith the others black",
     &SaverSettings::Displays, nullptr, kDisplaysWords, true},
};

const SettingSpec* FindSettingByOption(const std::string& option) {
  for (const SettingSpec& entry : kSettingsTable) {
    if (option == entry.option) return &entry;
  }
  return nullptr;
}

std::int32_t GetSetting(const SaverSettings& s, SettingsField field) {
  const SettingSpec& entry = SpecOf(field);
  if (entry.IsFlag()) return (s.*entry.flag) ? 1 : 0;
  return s.*entry.number;
}

// Numbers are stored unchecked: Detail 99 stays 99 until something clamps it.
void SetSetting(SaverSettings& s, SettingsField field, std::int32_t value) {
  const SettingSpec& entry = SpecOf(field);
  if (entry.IsFlag()) {
    s.*entry.flag = (value != 0);
  } else {
    s.*entry.number = value;
  }
}

bool InRange(const SettingSpec& entry, std::int32_t value) {
  return value >= entry.low && value <= entry.high;
}

// Flags are handled before the clamp, which would turn -1 into 0 although SetSetting takes it as
// true.
std::int32_t ClampToRange(const SettingSpec& entry, std::int32_t value) {
  if (entry.IsFlag()) return value != 0 ? 1 : 0;
  return std::clamp(value, entry.low, entry.high);
}

void ClampToRanges(SaverSettings& settings) {
  for (const SettingSpec& entry : kSettingsTable) {
    // A flag's number pointer is null and must not be dereferenced below.
    if (entry.IsFlag()) continue;
    settings.*entry.number = ClampToRange(entry, settings.*entry.number);
  }
}

}  // namespace velorin
