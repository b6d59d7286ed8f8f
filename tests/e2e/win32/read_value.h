// Numbers given on the command line of the suites' helper programs (the
// Windows suite's host, the packaging suite's probe): the whole argument is
// one integer in C notation (a sign, then decimal, 0x hexadecimal or a 0 for
// octal) that fits a long long. Anything else (nothing, a word, trailing
// text, an overflow) is no value, never a 0.
#ifndef VELORIN_E2E_READ_VALUE_H
#define VELORIN_E2E_READ_VALUE_H

#include <cerrno>
#include <cstdlib>
#include <cwchar>

namespace e2e {

inline long long ParseLongLong(const char* text, char** end) { return std::strtoll(text, end, 0); }
inline long long ParseLongLong(const wchar_t* text, wchar_t** end) { return std::wcstoll(text, end, 0); }

// For narrow (char) and wide (wchar_t) arguments alike.
template <typename Char>
bool ReadValue(const Char* text, long long* value) {
  if (text == nullptr) return false;
  const Char first = *text;
  if (first != '-' && first != '+' && (first < '0' || first > '9')) return false;
  Char* end = nullptr;
  errno = 0;
  const long long v = ParseLongLong(text, &end);
  if (end == text || *end != 0 || errno == ERANGE) return false;
  *value = v;
  return true;
}

}  // namespace e2e

#endif
