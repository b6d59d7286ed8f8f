// The settings in a page's address: the query a shared link carries, and
// the rule that reads one back. Pure, so the browser shell and the unit
// tests apply the same rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <vector>

#include "settings/saver_settings.h"

namespace velorin {

struct SettingSpec;

// The settings a page shows and its address carries: the table's entries but
// Displays (a page has one picture), in the table's order.
const std::vector<const SettingSpec*>& PageSettings();

// The six settings a page shows, in the table's order, as
// "?speed=S&effects=E&fractal=F&detail=D&color=C&random=R" (random 1 or 0).
// Displays is not part of it: a page has one picture.
std::string QueryFromSettings(const SaverSettings& settings);

// Reads a query (with or without its leading '?'; a '#' ends it) into
// settings. Each of the six starts at the table's default; a key names a
// setting by its option. Unknown keys, and keys without '=', are ignored; a
// value that is not a whole decimal number (an optional sign, then digits
// only) leaves the default; a number outside the range is brought to its
// nearest end, however many digits it has; random is on for any non-zero
// number. When a key comes more than once the last one holds, as it would
// after a later edit of the address.
SaverSettings SettingsFromQuery(const std::string& query);

// The random source's seed a hand-made address may name (seed=N, a whole
// number 0..2^64-1), so that a picture can be reproduced exactly, for a bug
// report or a test; nothing when it names none or a bad one (the last
// seed= holds). The page never writes it: a shared link shows the settings,
// and each visit its own picture, as the saver does at each start.
std::optional<std::uint64_t> SeedFromQuery(const std::string& query);

}  // namespace velorin
