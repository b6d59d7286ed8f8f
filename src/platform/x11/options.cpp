#include "platform/x11/options.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "settings/settings_table.h"

namespace velorin {
namespace x11 {

namespace {

// Strict decimal: an optional sign and digits, nothing else.
bool ParseDecimal(const std::string& text, long& value) {
  if (text.empty()) return false;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

std::string RangeText(const SettingSpec& entry) {
  return std::to_string(entry.low) + ".." + std::to_string(entry.high);
}

}  // namespace

bool ParseWindowId(const std::string& text, unsigned long& id) {
  if (text.empty()) return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::size_t start = hex ? 2 : 0;
  for (std::size_t k = start; k < text.size(); ++k) {
    const char c = text[k];
    const bool digit = c >= '0' && c <= '9';
    const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hexLetter)) return false;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str() + start, &end, hex ? 16 : 10);
  // X resource ids have 29 bits.
  if (errno != 0 || !end || *end != '\0' || v == 0 || v > 0x1FFFFFFFull) return false;
  id = static_cast<unsigned long>(v);
  return true;
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool sawWindowId = false, sawRoot = false, sawFullScreen = false;
  auto fail = [&r](std::string message) {
    r.ok = false;
    r.error = std::move(message);
    return r;
  };

  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg.size() < 2 || arg[0] != '-') {
      return fail("unexpected argument '" + arg + "' (see --help)");
    }
    // "--name", "-name" and "--name=value" all name the same option.
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string value;
    bool hasInlineValue = false;
    const std::size_t eq = name.find('=');
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasInlineValue = true;
    }
    const std::string shown = "--" + name;
    auto takeValue = [&](const std::string& what) -> bool {
      if (hasInlineValue) return true;
      if (k + 1 >= args.size()) {
        r.ok = false;
        r.error = shown + " needs a value (" + what + ")";
        return false;
      }
      value = args[++k];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (!hasInlineValue) return true;
      r.ok = false;
      r.error = shown + " takes no value";
      return false;
    };

    const SettingSpec* setting = FindSettingByOption(name);
    const SettingSpec* ranged = setting != nullptr && !setting->IsFlag() ? setting : nullptr;
    if (ranged) {
      if (!takeValue(RangeText(*ranged))) return r;
      long v = 0;
      if (!ParseDecimal(value, v)) {
        return fail(shown + " needs a whole number in " + RangeText(*ranged) + ", not '" + value +
                    "'");
      }
      if (v < ranged->low || v > ranged->high) {
        return fail(shown + " " + value + " is out of range (" + RangeText(*ranged) + ")");
      }
      o.settings.*(ranged->number) = static_cast<std::int32_t>(v);
    } else if (name == "random" || name == "no-random") {
      // The flag, and its negation as XScreenSaver's dialog writes it.
      if (!noValue()) return r;
      o.settings.*(SpecOf(kFieldRands).flag) = (name == "random");
    } else if (name == "fullscreen") {
      if (!noValue()) return r;
      sawFullScreen = true;
    } else if (name == "root") {
      if (!noValue()) return r;
      sawRoot = true;
    } else if (name == "window-id") {
      if (!takeValue("a window id, hex 0x... or decimal")) return r;
      if (!ParseWindowId(value, o.windowId)) {
        return fail(shown + " needs a window id, hex 0x... or decimal, not '" + value + "'");
      }
      sawWindowId = true;
    } else if (name == "fps") {
      if (!noValue()) return r;
      o.fps = true;
    } else if (name == "threads") {
      if (!takeValue("a whole number in 0..64")) return r;
      long v = 0;
      if (!ParseDecimal(value, v) || v < 0 || v > 64) {
        return fail(shown + " needs a whole number in 0..64, not '" + value + "'");
      }
      o.threads = static_cast<int>(v);
    } else if (name == "help" || name == "h") {
      if (!noValue()) return r;
      o.help = true;
    } else if (name == "version") {
      if (!noValue()) return r;
      o.version = true;
    } else {
      return fail("unknown option '" + arg + "' (see --help)");
    }
  }

  if (sawFullScreen && (sawRoot || sawWindowId)) {
    return fail(std::string("--fullscreen cannot be combined with ") +
                (sawRoot ? "--root" : "--window-id"));
  }
  // XScreenSaver's settings dialog previews a hack by appending
  // --window-id to its command line, which already holds --root.
  if (sawWindowId) {
    o.target = Target::WindowId;
  } else if (sawRoot) {
    o.target = Target::Root;
  } else if (sawFullScreen) {
    o.target = Target::FullScreen;
  }
  return r;
}

std::string UsageText() {
  std::string settings;
  for (const SettingSpec& entry : kSettingsTable) {
    char line[160];
    if (entry.IsFlag()) {
      std::snprintf(line, sizeof line,
                    "  --%-16s %s (default)\n"
                    "  --no-%-13s draw the pattern that --fractal names\n",
                    entry.option, entry.help, entry.option);
    } else {
      std::snprintf(line, sizeof line, "  --%-16s %s, %d..%d (default %d)\n",
                    (std::string(entry.option) + " N").c_str(), entry.help, entry.low, entry.high,
                    entry.defaultValue);
    }
    settings += line;
  }
  return "Usage: velorin [OPTION]...\n"
         "A field of small lit triangles whose colours flow, drawn with OpenGL.\n"
         "\n"
         "Where to draw (default: a resizable window of its own, 1280x720):\n"
         "  --fullscreen       cover the screen; a key or a mouse jump of more than\n"
         "                     100 pixels ends it\n"
         "  --root             draw into $XSCREENSAVER_WINDOW, or else the root window\n"
         "  --window-id ID     draw into the window ID (hex 0x... or decimal)\n"
         "\n"
         "Settings:\n" +
         settings +
         "  (with --random, the default, --fractal has no effect)\n"
         "\n"
         "Other:\n"
         "  --fps              print the frame rate, the pattern and the grid size\n"
         "                     (last row x last column) to stderr once a second\n"
         "  --threads N        threads for the surface and the frames, 0..64 (default 0:\n"
         "                     every hardware thread)\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Options may also be written --name=value, or with one dash as XScreenSaver\n"
         "hacks take them (-root, -window-id ID). An unknown option or a value out of\n"
         "range ends the program with status 2.\n";
}

}  // namespace x11
}  // namespace velorin
