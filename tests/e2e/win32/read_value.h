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

inline bool ReadValue(const char* text, long long* value) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 0);
  if (end == text || *end != 0 || errno == ERANGE) return false;
  *value = v;
  return true;
}

inline bool ReadValue(const wchar_t* text, long long* value) {
  if (text == nullptr || *text == 0) return false;
  wchar_t* end = nullptr;
  errno = 0;
  const long long v = std::wcstoll(text, &end, 0);
  if (end == text || *end != 0 || errno == ERANGE) return false;
  *value = v;
  return true;
}

}  // namespace e2e

#endif
