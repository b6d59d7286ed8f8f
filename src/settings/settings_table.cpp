#include "settings/settings_table.h"

namespace velorin {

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
};

const SettingSpec* FindSettingByOption(const std::string& option) {
  for (const SettingSpec& spec : kSettingsTable) {
    if (option == spec.option) return &spec;
  }
  return nullptr;
}

std::int32_t GetSetting(const SaverSettings& s, SettingsField field) {
  const SettingSpec& spec = SpecOf(field);
  if (spec.IsFlag()) return (s.*spec.flag) ? 1 : 0;
  return s.*spec.number;
}

void SetSetting(SaverSettings& s, SettingsField field, std::int32_t value) {
  const SettingSpec& spec = SpecOf(field);
  if (spec.IsFlag()) {
    s.*spec.flag = (value != 0);
  } else {
    s.*spec.number = value;
  }
}

}  // namespace velorin
