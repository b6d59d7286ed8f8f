// The settings, declared once: the store's value names, the option
// names of both Linux programs, the labels of the settings window and of
// XScreenSaver's dialog, the ranges and the first-run defaults.
#pragma once

#include <cstdint>
#include <string>

#include "settings/saver_settings.h"

namespace velorin {

struct SettingSpec {
  SettingsField field;
  const char* valueName;  // the store's value name, e.g. "Algoritm"
  const char* option;     // the command-line option without dashes, e.g. "fractal"
  const char* label;      // the caption the user sees, e.g. "Fractal"
  std::int32_t low;       // range a user may choose from; a flag is 0..1
  std::int32_t high;
  std::int32_t defaultValue;  // written on the first run
  const char* help;           // one line for usage texts
  // The member it sets: a number, or (Rands alone) a flag stored as 1/0.
  std::int32_t SaverSettings::*number;
  bool SaverSettings::*flag;
  // A choice between named values (Displays): the option's words for
  // low..high, in order; null for a plain number or the flag.
  const char* const* words = nullptr;
  // Read on its own after the others: a value that is missing or bad in
  // the store takes the default without an error, and a first run does not
  // write it.
  bool readAlone = false;

  bool IsFlag() const { return number == nullptr; }
  bool IsChoice() const { return words != nullptr; }
  // The word of a choice's value, or null outside its range.
  const char* WordOf(std::int32_t value) const {
    return IsChoice() && value >= low && value <= high ? words[value - low] : nullptr;
  }
};

// In the store's read and write order: Speed, Bright, Algoritm, Detail,
// Color, Rands, then Displays.
extern const SettingSpec kSettingsTable[kFieldCount];

inline const SettingSpec& SpecOf(SettingsField field) { return kSettingsTable[field]; }

// The entry whose option is `option` (no dashes), or null.
const SettingSpec* FindSettingByOption(const std::string& option);

// A field's value as a number (a flag as 1 or 0), and setting it from one
// (a flag is true for any non-zero value).
std::int32_t GetSetting(const SaverSettings& settings, SettingsField field);
void SetSetting(SaverSettings& settings, SettingsField field, std::int32_t value);

// Whether a value is one a user may choose.
bool InRange(const SettingSpec& entry, std::int32_t value);

// A value brought into the range a user may choose from: a number clamped
// to it, a flag to 1 for any non-zero value, else 0.
std::int32_t ClampToRange(const SettingSpec& entry, std::int32_t value);

// Every number brought into the range a user may choose from (values
// outside come only from an edited store); the flag is left as it is.
void ClampToRanges(SaverSettings& settings);

}  // namespace velorin
