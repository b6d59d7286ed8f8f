/*
 * Maps a saver's first argument to a mode and converts text to a 32-bit integer. ModeOfCommandLine
 * settles the empty cases itself, then passes the second character, upper-cased, through
 * ModeFromLetter, where a 0 from a too-short argument falls to full screen like any unknown
 * letter.
 */
#include "app/command_line.h"

namespace velorin {

char ModeLetter(const std::string& firstArgument) {
  if (firstArgument.size() < 2) return 0;
  char c = firstArgument[1];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c;
}

SaverMode ModeFromLetter(char letter) {
  switch (letter) {
    case 'C': return SaverMode::Settings;
    case 'P': return SaverMode::Preview;
    case 'A': return SaverMode::Password;
    default: return SaverMode::FullScreen;
  }
}

SaverMode ModeOfCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return SaverMode::Settings;
  return ModeFromLetter(ModeLetter(arguments.front()));
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t StrToIntOrZero(const std::string& text) {
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  if (p == text.size()) return 0;

  std::size_t hexStart = std::string::npos;
  if (text[p] == '$' || text[p] == 'x' || text[p] == 'X') {
    hexStart = p + 1;
  } else if (text[p] == '0' && p + 1 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    hexStart = p + 2;
  }
  if (hexStart != std::string::npos) {
    const std::size_t digits = text.size() - hexStart;
    // Eight digits fill the 32 bits exactly, so the shifts below lose nothing; $FFFFFFFF comes out
    // as -1.
    if (digits < 1 || digits > 8) return 0;
    std::uint32_t v = 0;
    for (std::size_t k = hexStart; k < text.size(); ++k) {
      const int d = HexDigit(text[k]);
      if (d < 0) return 0;
      v = (v << 4u) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(v);
  }

  bool negative = false;
  if (text[p] == '+' || text[p] == '-') {
    negative = (text[p] == '-');
    ++p;
  }
  if (p == text.size()) return 0;
  std::int64_t v = 0;
  for (; p < text.size(); ++p) {
    if (text[p] < '0' || text[p] > '9') return 0;
    v = v * 10 + (text[p] - '0');
    // One past the largest positive value is let through here because -2147483648 is valid; the
    // check after the sign is applied refuses it for a positive number. Testing at each digit also
    // keeps v far from overflowing.
    if (v > 2147483648LL) return 0;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return 0;
  return static_cast<std::int32_t>(v);
}

}  // namespace velorin
