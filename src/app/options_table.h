// The command-line options of velorin and velorin-render, as rows: a name,
// the value it takes, its help and how it reads the value. The rows both
// programs take are made here once: the settings (from kSettingsTable),
// --threads, --help and --version. Each program adds rows of its own, puts
// a refused value into its own words and prints its usage from its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/saver_settings.h"

namespace velorin {

struct SettingSpec;

// Whole numbers as every option takes them: an optional minus sign and
// decimal digits, nothing else (no blanks, no plus sign, no hex), and
// within the type. The unsigned form takes no sign at all.
bool ParseInteger(const std::string& text, std::int64_t& value);
bool ParseUnsigned(const std::string& text, std::uint64_t& value);

// What is wrong with a value; the program says it in its own words.
enum class Fault {
  None,
  Malformed,   // not a value the option reads
  OutOfRange,  // a whole number outside the option's range
  Empty,       // nothing, where the option needs something
};

struct OptionRow {
  // Without dashes. A row without a name is a line of the usage text (a
  // heading, a note or a blank line): `help` as it stands.
  std::string name;
  std::string valueHint;  // as the usage shows it: "N", "WxH"; empty for a switch
  std::string help;       // each '\n' goes on under the help column
  // Reads the value (a switch gets "") into the program's options. A value
  // it refuses leaves them as they were.
  std::function<Fault(const std::string& value)> take;
  // A whole-number option's range; any other option's wants says what its
  // value must be, in the words of the program's messages.
  bool isInteger = false;
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::string wants;
  const SettingSpec* setting = nullptr;  // the setting the row sets
  char shortName = 0;                    // a one-letter spelling, e.g. 'h'

  bool IsText() const { return name.empty(); }
  bool IsSwitch() const { return valueHint.empty(); }
};

using OptionTable = std::vector<OptionRow>;

// Rows for a program's own options.
OptionRow TextRow(std::string line);
OptionRow SwitchRow(std::string name, std::string help, bool& field, bool value = true);
OptionRow IntegerRow(std::string name, std::string valueHint, std::string help,
                     std::int64_t low, std::int64_t high, std::int32_t& field);
OptionRow ValueRow(std::string name, std::string valueHint, std::string help, std::string wants,
                   std::function<Fault(const std::string&)> take);

// The rows both programs take. The settings come in the table's order; with
// forSaver also those only a saver uses: the flag, Rands, as a pair of
// switches (--random, --no-random), and the choice, Displays, as a word
// (--displays all|primary).
constexpr std::int32_t kMaxThreads = 64;
void AddSettingRows(OptionTable& rows, SaverSettings& settings, bool forSaver);
OptionRow ThreadsRow(std::int32_t& threads);
OptionRow HelpRow(bool& help);
OptionRow VersionRow(bool& version);

// The option called `name` (no dashes), or the one whose short name is
// `letter`; null when there is none.
const OptionRow* FindOption(const OptionTable& rows, const std::string& name);
const OptionRow* FindShortOption(const OptionTable& rows, char letter);

// "name=value" given as one argument: splits it into `name` and `value` and
// returns true; a name without "=" is left as it is.
bool SplitInlineValue(std::string& name, std::string& value);

// The rows as usage lines: "  --name HINT", the help from column
// `helpColumn` on, continued lines indented to it; text rows as they are.
std::string UsageLines(const OptionTable& rows, std::size_t helpColumn);

}  // namespace velorin
