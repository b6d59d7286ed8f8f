// What the test host's files share (host.cpp, host-settings.cpp,
// host-preview.cpp, host-power.cpp): the step's arguments, failing a step,
// the saver's names, finding its windows, and the state a host run keeps.
#ifndef VELORIN_E2E_HOST_H
#define VELORIN_E2E_HOST_H

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "read_value.h"

namespace host {

extern const char kSubKey[];
extern const char* const kValueNames[7];
extern const char kSaverCaption[];
extern const char kBoxCaption[];

// Prints error=WHAT and ends the host run with status 2.
[[noreturn]] void Fail(const char* what);
// Starts PATH with the whole command LINE (its own name first, quoted);
// fails the step when it cannot be started.
PROCESS_INFORMATION StartProgram(const char* path, const std::string& line);
// An argument that must be a number (e2e::ReadValue); fails the run if not.
long Number(const char* text);
// An argument that names a window by its number.
HWND HandleArg(const char* text);

// The arguments of one step: everything up to the next ";" or the end.
struct Args {
  std::vector<const char*> v;
  const char* at(std::size_t i) const {
    if (i >= v.size()) Fail("missing argument");
    return v[i];
  }
};

bool IsSaverWindow(HWND w, DWORD pid);
HWND SaverWindow(DWORD pid);
bool IsImeWindow(HWND w);
BOOL CALLBACK CountTop(HWND w, LPARAM p);
struct CountWindows {
  DWORD pid;
  std::vector<HWND> seen;
};
void SendKey(WORD vk);
HWND FindErrorBox();
HKEY OpenSettingsKey(bool create);

// The process the last "launch" step started.
extern HANDLE LastLaunched;
// The process a "hold" step opened, and its id.
extern HANDLE Held;
extern DWORD HeldPid;

// The preview area of this host run (host-preview.cpp), a window of ours.
extern HWND Area;
// A clock in ms, for what a step times.
double NowMs();
// Answers our windows' messages until MS pass or, with a process given, it
// ends; true when it ended.
bool PumpFor(DWORD ms, HANDLE process);

// Each section's steps: true when CMD is one of them (and it ran).
bool RunSettingsStep(const std::string& cmd, const Args& a);
bool RunPreviewStep(const std::string& cmd, const Args& a);
bool RunPowerStep(const std::string& cmd, const Args& a);

}  // namespace host

#endif
