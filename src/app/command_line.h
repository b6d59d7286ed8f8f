// The command-line rules: which mode a first argument asks for, and the
// integer conversion used for window handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velorin {

enum class SaverMode { FullScreen, Settings, Preview, Password };

// The second character of the first argument, with a..z upper-cased;
// 0 when the argument has fewer than two characters.
char ModeLetter(const std::string& firstArgument);

// "C" settings, "P" preview, "A" password change, anything else full screen.
SaverMode ModeFromLetter(char letter);

// The mode a command line asks for (`arguments` without the program's
// name). No argument, or an empty first one, opens the settings: that is
// how the system's "Configure" runs a saver, and the platform's convention.
// Otherwise the first argument's mode letter decides, so that "/s",
// unknown letters and one-character arguments run the full-screen saver.
SaverMode ModeOfCommandLine(const std::vector<std::string>& arguments);

// Leading blanks, then decimal with at most one sign, or up to eight hex
// digits after "$", "x", "X", "0x" or "0X" taken as a 32-bit pattern.
// Anything else, and decimals outside the signed 32-bit range, give 0.
std::int32_t StrToIntOrZero(const std::string& text);

}  // namespace velorin
