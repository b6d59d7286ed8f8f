/*
 * Builds command-line options as rows whose `take` parses a text and stores the result in a
 * variable the caller owns. A program gathers rows in a table, finds one by name or letter and
 * hands its `take` the text; a refusal comes back as a Fault, and nothing is printed here. Integer
 * rows use ParseInteger and then a range check, while word rows search the words of their setting.
 * The closures made here hold references, so the variables behind them must outlive the table.
 */
#include "app/options_table.h"

#include <limits>
#include <utility>

#include "settings/settings_table.h"

namespace velorin {

namespace {

// The decimal digits of `text` from `start` on; false when there are none,
// when anything else is there, or when the number does not fit.
bool ParseDigits(const std::string& text, std::size_t start, std::uint64_t& value) {
  if (start >= text.size()) return false;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t v = 0;
  for (std::size_t k = start; k < text.size(); ++k) {
    const char c = text[k];
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. With the maximum
    // 18446744073709551615 and v at 1844674407370955161, a digit 5 gives the limit
    // 1844674407370955161 and passes; a digit 6 gives one less and is refused.
    if (v > (kMax - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // Stored only after the whole text has passed, so a refused text leaves the caller's value
  // alone.
  value = v;
  return true;
}

std::string RangeText(std::int64_t low, std::int64_t high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

}  // namespace

bool ParseUnsigned(const std::string& text, std::uint64_t& value) {
  return ParseDigits(text, 0, value);
}

bool ParseInteger(const std::string& text, std::int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::uint64_t magnitude = 0;
  if (!ParseDigits(text, negative ? 1 : 0, magnitude)) return false;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: 9223372036854775808 is taken with a minus sign and
  // refused without. For "-0" the unsigned magnitude - 1 wraps, converts to -1, and the expression
  // below still yields 0.
  if (magnitude > kMax + (negative ? 1 : 0)) return false;
  // -(magnitude - 1) - 1 reaches the lowest value without overflow.
  value = negative ? -static_cast<std::int64_t>(magnitude - 1) - 1
                   : static_cast<std::int64_t>(magnitude);
  return true;
}

OptionRow TextRow(std::string line) {
  OptionRow row;
  row.help = std::move(line);
  return row;
}

OptionRow SwitchRow(std::string name, std::string help, bool& field, bool value) {
  OptionRow row;
  row.name = std::move(name);
  row.help = std::move(help);
  // The text is ignored: the value to store was fixed when the row was made, which is how two
  // switches can set one field in opposite ways.
  row.take = [&field, value](const std::string&) {
    field = value;
    return Fault::None;
  };
  return row;
}

OptionRow IntegerRow(std::string name, std::string valueHint, std::string help, std::int64_t low,
                     std::int64_t high, std::int32_t& field) {
  OptionRow row;
  row.name = std::move(name);
  row.valueHint = std::move(valueHint);
  row.help = std::move(help);
  row.isInteger = true;
  row.low = low;
  row.high = high;
  // The range is checked on the 64-bit number before it is narrowed, so `low` and `high` must
  // themselves fit std::int32_t. The field is written last, after both refusals.
  row.take = [&field, low, high](const std::string& text) {
    std::int64_t v = 0;
    if (!ParseInteger(text, v)) return Fault::Malformed;
    if (v < low || v > high) return Fault::OutOfRange;
    field = static_cast<std::int32_t>(v);
    return Fault::None;
  };
  return row;
}

OptionRow ValueRow(std::string name, std::string valueHint, std::string help, std::string wants,
                   std::function<Fault(const std::string&)> take) {
  OptionRow row;
  row.name = std::move(name);
  row.valueHint = std::move(valueHint);
  row.help = std::move(help);
  row.wants = std::move(wants);
  row.take = std::move(take);
  return row;
}

namespace {

// "a|b|c", or "a, b or c" as a message puts it.
std::string Words(const SettingSpec& entry, bool spoken) {
  std::string text;
  for (std::int32_t v = entry.low; v <= entry.high; ++v) {
    // The separator goes before each word but the first. Three words come out as "a|b|c", or
    // spoken as "a, b or c"; with two, the second is also the last, giving "a or b".
    if (v > entry.low) text += !spoken ? "|" : v == entry.high ? " or " : ", ";
    text += entry.WordOf(v);
  }
  return text;
}

// A choice is stored as its number between `low` and `high`, and the text must equal one of the
// words exactly, case included. The closure keeps a reference to the entry as well as to the
// field, so the entry must not be a temporary.
OptionRow ChoiceRow(const SettingSpec& entry, std::int32_t& field) {
  return ValueRow(entry.option, Words(entry, false),
                  std::string(entry.help) + " (default " + entry.WordOf(entry.defaultValue) + ")",
                  Words(entry, true), [&entry, &field](const std::string& text) {
                    for (std::int32_t v = entry.low; v <= entry.high; ++v) {
                      if (text == entry.WordOf(v)) {
                        field = v;
                        return Fault::None;
                      }
                    }
                    return Fault::Malformed;
                  });
}

}  // namespace

// Appends to `rows` without clearing it, so a program may put its own rows before or after. The
// rows write directly into `settings`, which must stay at the same address as long as they are
// used.
void AddSettingRows(OptionTable& rows, SaverSettings& settings, bool forSaver) {
  for (const SettingSpec& entry : kSettingsTable) {
    // Number settings are added whatever `forSaver` says; the test for it comes after this branch.
    if (!entry.IsFlag() && !entry.IsChoice()) {
      OptionRow row = IntegerRow(entry.option, "N",
                                 std::string(entry.help) + ", " + RangeText(entry.low, entry.high) +
                                     " (default " + std::to_string(entry.defaultValue) + ")",
                                 entry.low, entry.high, settings.*entry.number);
      row.setting = &entry;
      rows.push_back(std::move(row));
      continue;
    }
    if (!forSaver) continue;
    if (entry.IsChoice()) {
      OptionRow row = ChoiceRow(entry, settings.*entry.number);
      row.setting = &entry;
      rows.push_back(std::move(row));
      continue;
    }
    // The flag, and its negation as XScreenSaver's dialog writes it. Off,
    // the pattern comes from the setting --fractal names.
    const bool on = entry.defaultValue != 0;
    OptionRow set = SwitchRow(entry.option, std::string(entry.help) + (on ? " (default)" : ""),
                              settings.*entry.flag, true);
    // Both switches write the same flag, and "(default)" is shown on the one that matches the
    // table's default.
    OptionRow unset = SwitchRow(
        std::string("no-") + entry.option,
        std::string("draw the pattern that --") + SpecOf(kFieldAlgoritm).option + " names" +
            (on ? "" : " (default)"),
        settings.*entry.flag, false);
    // Both rows point at the one entry, so either spelling can be traced back to its setting.
    set.setting = unset.setting = &entry;
    rows.push_back(std::move(set));
    rows.push_back(std::move(unset));
  }
}

OptionRow ThreadsRow(std::int32_t& threads) {
  return IntegerRow("threads", "N",
                    "threads for generation and frames, " + RangeText(0, kMaxThreads) +
                        " (default 0:\nevery hardware thread); the numbers do not change",
                    0, kMaxThreads, threads);
}

OptionRow HelpRow(bool& help) {
  OptionRow row = SwitchRow("help", "show this help and exit", help);
  row.shortName = 'h';
  return row;
}

OptionRow VersionRow(bool& version) {
  return SwitchRow("version", "show the version and exit", version);
}

// Splits at the first "=", so "a=b=c" gives "a" and "b=c". "a=" returns true with an empty value,
// which the caller can tell from no value at all. The value is copied out before the name is cut,
// because both come from the same string.
bool SplitInlineValue(std::string& name, std::string& value) {
  const std::size_t eq = name.find('=');
  if (eq == std::string::npos) return false;
  value = name.substr(eq + 1);
  name = name.substr(0, eq);
  return true;
}

// The pointer leads into the vector, so adding rows afterwards may leave it dangling. Text rows
// are passed over, or an empty name would find one of them.
const OptionRow* FindOption(const OptionTable& rows, const std::string& name) {
  for (const OptionRow& row : rows) {
    if (!row.IsText() && row.name == name) return &row;
  }
  return nullptr;
}

const OptionRow* FindShortOption(const OptionTable& rows, char letter) {
  for (const OptionRow& row : rows) {
    // Rows without a short name hold 0, so a letter of 0 would otherwise match the first of them.
    if (letter != 0 && row.shortName == letter) return &row;
  }
  return nullptr;
}

std::string UsageLines(const OptionTable& rows, std::size_t helpColumn) {
  std::string text;
  for (const OptionRow& row : rows) {
    if (row.IsText()) {
      text += row.help + "\n";
      continue;
    }
    std::string line = "  --" + row.name + (row.IsSwitch() ? "" : " " + row.valueHint);
    // A name too long for its column puts the help on the next line.
    if (line.size() + 1 > helpColumn) {
      line += '\n' + std::string(helpColumn, ' ');
    } else {
      // Only lines shorter than the column get here, so this pads and never cuts, and leaves at
      // least one blank: with column 20 a 19-character name part stays on the line, while one of
      // 20 wraps.
      line.resize(helpColumn, ' ');
    }
    for (const char c : row.help) {
      if (c == '\n') {
        line += '\n' + std::string(helpColumn, ' ');
      } else {
        line += c;
      }
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace velorin
