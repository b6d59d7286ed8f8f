// What every part of the X11 saver shares with the process: the wake-up
// pipe its signal handlers write to, the count of X errors, and the clock.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>

#include <cstdint>

namespace velorin {
namespace x11 {

// Set by SIGTERM, SIGINT and SIGHUP, which also write to the pipe's write
// end (g_wakePipe[1]) so that a sleeping loop wakes.
extern int g_wakePipe[2];
extern volatile sig_atomic_t g_signalled;
bool InstallSignalHandlers();

// X errors are counted, not fatal: a foreign window may vanish at any
// moment. A lost connection ends the process with a line.
extern int g_xErrors;
int OnXError(Display*, XErrorEvent*);
int OnXIOError(Display*);

std::int64_t NowNs();
// The desk's rules count in milliseconds of the same clock.
constexpr std::int64_t kNsPerMs = 1000 * 1000;
inline std::int64_t NowMs() { return NowNs() / kNsPerMs; }
inline std::int64_t MsToNs(std::int64_t ms) { return ms < 0 ? -1 : ms * kNsPerMs; }

}  // namespace x11
}  // namespace velorin
