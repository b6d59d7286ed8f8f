#include "app/address_query.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "settings/settings_table.h"

namespace velorin {

namespace {

// The fields a page shows, in the table's (and the address's) order.
bool OnPage(const SettingSpec& entry) { return entry.field != kFieldDisplays; }

// A whole decimal number, saturated to the int32 range so that a long run
// of digits still clamps to the right end; nothing for anything else.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t magnitude = 0;
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = std::min(kCap, magnitude * 10 + (c - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::string QueryFromSettings(const SaverSettings& settings) {
  std::string query;
  for (const SettingSpec& entry : kSettingsTable) {
    if (!OnPage(entry)) continue;
    query += query.empty() ? "?" : "&";
    query += entry.option;
    query += '=';
    query += std::to_string(GetSetting(settings, entry.field));
  }
  return query;
}

SaverSettings SettingsFromQuery(const std::string& query) {
  SaverSettings settings = DefaultSettings();

  std::string text = query.substr(0, query.find('#'));
  if (!text.empty() && text[0] == '?') text.erase(0, 1);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    const SettingSpec* entry = FindSettingByOption(pair.substr(0, eq));
    if (entry == nullptr || !OnPage(*entry)) continue;
    const std::optional<std::int32_t> value = WholeNumber(pair.substr(eq + 1));
    if (!value) {
      SetSetting(settings, entry->field, entry->defaultValue);
    } else if (entry->IsFlag()) {
      SetSetting(settings, entry->field, *value != 0 ? 1 : 0);
    } else {
      SetSetting(settings, entry->field, std::clamp(*value, entry->low, entry->high));
    }
  }
  return settings;
}

}  // namespace velorin
