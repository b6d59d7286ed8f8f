// The command line of the Linux saver. Following the XScreenSaver
// convention, the six settings come as options rather than from a store.
#pragma once

#include <string>
#include <vector>

#include "settings/saver_settings.h"

namespace velorin {
namespace x11 {

enum class Target {
  OwnWindow,   // a resizable window of its own
  FullScreen,  // covers the screen, ends on a key or a mouse jump
  Root,        // $XSCREENSAVER_WINDOW, or else the root window
  WindowId,    // a foreign window named on the command line
};

// Which display system the saver runs on: Auto takes Wayland when a
// compositor can be reached, else X11.
enum class Platform { Auto, Wayland, X11 };

struct Options {
  SaverSettings settings = DefaultSettings();
  Target target = Target::OwnWindow;
  unsigned long windowId = 0;  // with Target::WindowId
  Platform platform = Platform::Auto;
  bool fps = false;
  int threads = 0;  // --threads; 0: every hardware thread
  bool help = false;
  bool version = false;
};

struct ParseResult {
  bool ok = true;
  std::string error;  // one line, without the program name
  Options options;
};

// Accepts "--name value", "--name=value" and the single-dash spellings that
// XScreenSaver hacks traditionally take ("-root", "-window-id 0x...").
ParseResult ParseOptions(const std::vector<std::string>& args);

// A window id as XScreenSaver writes it: hex with 0x, or decimal. Zero and
// anything that is not a whole id give false.
bool ParseWindowId(const std::string& text, unsigned long& id);

std::string UsageText();

}  // namespace x11
}  // namespace velorin
