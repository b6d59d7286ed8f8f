// The system's screen-saver password services, loaded by name when needed
// and freed right after: the check before the saver may end, and the
// system's request to change the password.
#pragma once

#include <windows.h>

namespace velorin::win32 {

// True when the saver may end. Only a verification function that is present
// and answers 0 keeps it running; a missing key, value or library, a value
// that cannot be read and a value of 0 all count as "no password". `owner`
// owns the dialog the verification shows.
bool VerifySaverPassword(HWND owner);

// Asks the password provider to change the saver password, for the window
// `parent` (the handle the system passed); does nothing when the library or
// the function is missing.
void ChangeSaverPassword(HWND parent);

}  // namespace velorin::win32
