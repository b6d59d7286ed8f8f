/*
 * Writes settings as a page's query string and reads settings or a seed back from one. Both
 * readers hand a callback to ForEachPair, which calls it for each pair in order, so a later pair
 * overwrites what an earlier one set. Writer and reader take the option names from the same table,
 * and both leave out the displays entry.
 */
#include "app/address_query.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/options_table.h"
#include "settings/settings_table.h"

namespace velorin {

namespace {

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
    // Capped at 2^32, beyond both int32 ends, so the product cannot overflow however many digits
    // follow: 99999999999 stops at 4294967296 and the clamp below gives 2147483647. The loop still
    // runs on, so that a later non-digit rejects the text.
    magnitude = std::min(kCap, magnitude * 10 + (c - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Calls use(key, value) for each key=value pair of a query, in order (with
// or without its leading '?'; a '#' ends it; a pair without '=' is skipped).
template <class Use>
void ForEachPair(const std::string& query, Use use) {
  std::string text = query.substr(0, query.find('#'));
  if (!text.empty() && text[0] == '?') text.erase(0, 1);
  std::size_t start = 0;
  // The last pair sets start to size + 1, which ends the loop; an empty query makes one pass with
  // an empty pair.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos) use(pair.substr(0, eq), pair.substr(eq + 1));
  }
}

}  // namespace

const std::vector<const SettingSpec*>& PageSettings() {
  static const std::vector<const SettingSpec*> page = [] {
    std::vector<const SettingSpec*> entries;
    for (const SettingSpec& entry : kSettingsTable)
      if (entry.field != kFieldDisplays) entries.push_back(&entry);
    return entries;
  }();
  return page;
}

std::string QueryFromSettings(const SaverSettings& settings) {
  std::string query;
  for (const SettingSpec* entry : PageSettings()) {
    query += query.empty() ? "?" : "&";
    query += entry->option;
    query += '=';
    query += std::to_string(GetSetting(settings, entry->field));
  }
  return query;
}

SaverSettings SettingsFromQuery(const std::string& query) {
  SaverSettings settings = DefaultSettings();
  ForEachPair(query, [&settings](const std::string& key, const std::string& text) {
    const SettingSpec* entry = FindSettingByOption(key);
    if (entry == nullptr || entry->field == kFieldDisplays) return;
    const std::optional<std::int32_t> value = WholeNumber(text);
    // A bad value writes the default rather than being skipped, so speed=5&speed=x ends at the
    // default, not at 5.
    SetSetting(settings, entry->field, value ? ClampToRange(*entry, *value) : entry->defaultValue);
  });
  return settings;
}

std::optional<std::uint64_t> SeedFromQuery(const std::string& query) {
  std::optional<std::uint64_t> seed;
  ForEachPair(query, [&seed](const std::string& key, const std::string& text) {
    if (key != "seed") return;
    std::uint64_t value = 0;
    // A bad later seed clears an earlier good one.
    seed = ParseUnsigned(text, value) ? std::optional<std::uint64_t>(value) : std::nullopt;
  });
  return seed;
}

}  // namespace velorin
