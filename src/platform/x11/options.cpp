/*
 * Reads the command line into Options and writes the usage text, both from the one table that Rows
 * builds, so that the help lists the very options the parser accepts. ParseOptions looks up each
 * argument in the table and lets the row's own action store the value; the first fault ends the
 * parse with a message. The switches and window id that say where to draw are gathered in Places
 * and settled into one target only after the last argument, so their order does not matter.
 */
#include "platform/x11/options.h"

#include <cerrno>
#include <cstdlib>

#include "app/options_table.h"

namespace velorin {
namespace x11 {

namespace {

// Where the command line asks to draw: gathered first, decided at the end.
struct Places {
  bool fullScreen = false;
  bool root = false;
  bool windowId = false;
};

// The rows' actions hold references to `o` and `places`, so both must outlive the table and stay
// where they are.
OptionTable Rows(Options& o, Places& places) {
  OptionTable rows;
  rows.push_back(TextRow("Where to draw (default: a resizable window of its own, 1280x720):"));
  rows.push_back(SwitchRow("fullscreen",
                           "cover the screen; a key or a mouse jump of more than\n"
                           "100 pixels ends it",
                           places.fullScreen));
  rows.push_back(SwitchRow("root", "draw into $XSCREENSAVER_WINDOW, or else the root window",
                           places.root));
  rows.push_back(ValueRow("window-id", "ID", "draw into the window ID (hex 0x... or decimal)",
                          "a window id, hex 0x... or decimal",
                          [&o, &places](const std::string& value) {
                            // A malformed id leaves both the stored id and the windowId mark
                            // untouched, as ParseWindowId writes its result only on success.
                            if (!ParseWindowId(value, o.windowId)) return Fault::Malformed;
                            places.windowId = true;
                            return Fault::None;
                          }));
  rows.push_back(ValueRow("platform", "NAME",
                          "wayland or x11 (default: Wayland when a compositor\n"
                          "can be reached, else X11)",
                          "wayland or x11", [&o](const std::string& value) {
                            if (value == "wayland") {
                              o.platform = Platform::Wayland;
                            } else if (value == "x11") {
                              o.platform = Platform::X11;
                            } else {
                              return Fault::Malformed;
                            }
                            return Fault::None;
                          }));
  rows.push_back(TextRow(""));
  // The XML check reads the options under this heading.
  rows.push_back(TextRow("Settings:"));
  AddSettingRows(rows, o.settings, true);
  rows.push_back(TextRow("  (with --random, the default, --fractal has no effect)"));
  rows.push_back(TextRow(""));
  rows.push_back(TextRow("Other:"));
  rows.push_back(SwitchRow("fps",
                           "print the frame rate, the pattern and the grid size\n"
                           "(last row x last column) to stderr once a second",
                           o.fps));
  rows.push_back(ThreadsRow(o.threads));
  rows.push_back(HelpRow(o.help));
  rows.push_back(VersionRow(o.version));
  return rows;
}

std::string RangeText(const OptionRow& row) {
  return std::to_string(row.low) + ".." + std::to_string(row.high);
}

// What a value of the row must be, as the messages put it.
std::string Wants(const OptionRow& row) {
  return row.isInteger ? "a whole number in " + RangeText(row) : row.wants;
}

// A number outside a setting's limits is told the range alone: with limits 1 to 9, 12 gives "12 is
// out of range (1..9)". Other faults, and rows that are no setting, get the wording of what is
// needed.
std::string Refusal(const OptionRow& row, const std::string& shown, const std::string& value,
                    Fault fault) {
  if (row.setting != nullptr && fault == Fault::OutOfRange) {
    return shown + " " + value + " is out of range (" + RangeText(row) + ")";
  }
  return shown + " needs " + Wants(row) + ", not '" + value + "'";
}

}  // namespace

bool ParseWindowId(const std::string& text, unsigned long& id) {
  if (text.empty()) return false;
  // A bare "0x" does not count as hex; it is then read as decimal and refused at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::size_t start = hex ? 2 : 0;
  // Checked by hand first because strtoull would also take leading spaces and a sign, and would
  // turn "-1" into a huge number.
  for (std::size_t k = start; k < text.size(); ++k) {
    const char c = text[k];
    const bool digit = c >= '0' && c <= '9';
    const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hexLetter)) return false;
  }
  // strtoull sets errno on overflow but never clears it, so an old error would otherwise refuse a
  // good id.
  errno = 0;
  char* end = nullptr;
  // The base is explicit, so a leading zero does not mean octal: "010" is 10, and "0x10" is 16.
  const unsigned long long v = std::strtoull(text.c_str() + start, &end, hex ? 16 : 10);
  // X resource ids have 29 bits.
  if (errno != 0 || !end || *end != '\0' || v == 0 || v > 0x1FFFFFFFull) return false;
  id = static_cast<unsigned long>(v);
  return true;
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  Places places;
  const OptionTable rows = Rows(o, places);
  // Returns a copy of the result, so that each fault can leave the parse in one statement. Options
  // stored before the fault stay in it, so callers must look at `ok` first.
  auto fail = [&r](std::string message) {
    r.ok = false;
    r.error = std::move(message);
    return r;
  };

  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // The length test also keeps the look at arg[1] below within the text; an empty argument and a
    // lone "-" both end here.
    if (arg.size() < 2 || arg[0] != '-') {
      return fail("unexpected argument '" + arg + "' (see --help)");
    }
    // "--name", "-name" and "--name=value" all name the same option.
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string value;
    const bool hasInlineValue = SplitInlineValue(name, value);
    const std::string shown = "--" + name;
    const OptionRow* row = FindOption(rows, name);
    // Full names go first; a single letter is tried as a short option only when no row bears it as
    // its name. Dashes are already gone, so one or two make no difference.
    if (row == nullptr && name.size() == 1) row = FindShortOption(rows, name[0]);
    if (row == nullptr) return fail("unknown option '" + arg + "' (see --help)");
    if (row->IsSwitch()) {
      if (hasInlineValue) return fail(shown + " takes no value");
    } else if (!hasInlineValue) {
      // The next argument is taken as the value even when it starts with a dash: "--window-id
      // --root" hands "--root" to the id's row, which refuses it.
      if (k + 1 >= args.size()) {
        return fail(shown + " needs a value (" +
                    (row->setting != nullptr && row->isInteger ? RangeText(*row) : Wants(*row)) +
                    ")");
      }
      // Moving k on keeps the loop from reading the value as an option of its own.
      value = args[++k];
    }
    // The row's action runs at each occurrence, so a repeated --window-id or --platform leaves the
    // last value in force.
    const Fault fault = row->take(value);
    if (fault != Fault::None) return fail(Refusal(*row, shown, value, fault));
  }

  if (places.fullScreen && (places.root || places.windowId)) {
    return fail(std::string("--fullscreen cannot be combined with ") +
                (places.root ? "--root" : "--window-id"));
  }
  // XScreenSaver's settings dialog previews a hack by appending
  // --window-id to its command line, which already holds --root.
  if (places.windowId) {
    o.target = Target::WindowId;
  } else if (places.root) {
    o.target = Target::Root;
  } else if (places.fullScreen) {
    o.target = Target::FullScreen;
  }
  return r;
}

// Nothing is parsed here: the scratch objects only give the rows something to refer to while their
// texts are laid out.
std::string UsageText() {
  Options scratch;
  Places places;
  return "Usage: velorin [OPTION]...\n"
         "A field of small lit triangles whose colours flow, drawn with OpenGL.\n"
         "\n" +
         UsageLines(Rows(scratch, places), 21) +
         "\n"
         "Options may also be written --name=value, or with one dash as XScreenSaver\n"
         "hacks take them (-root, -window-id ID). An unknown option or a value out of\n"
         "range ends the program with status 2.\n";
}

}  // namespace x11
}  // namespace velorin
