#include "platform/x11/runtime.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

namespace velorin {
namespace x11 {

// ---- signals: the handler only wakes the loop through a pipe ----

int g_wakePipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;

void OnSignal(int) {
  g_signalled = 1;
  const int saved = errno;
  const char byte = 1;
  ssize_t ignored = write(g_wakePipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

bool InstallSignalHandlers() {
  if (pipe(g_wakePipe) != 0) return false;
  for (int fd : g_wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  return true;
}

// ---- X errors: a foreign window may vanish at any moment, and the errors
// that follow must end the saver cleanly rather than abort it ----

int g_xErrors = 0;

int OnXError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

int OnXIOError(Display*) {
  std::fprintf(stderr, "velorin: lost the connection to the X server\n");
  _exit(1);
}

std::int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace x11
}  // namespace velorin
