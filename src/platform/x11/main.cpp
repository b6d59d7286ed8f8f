// velorin: the saver on X11 with a legacy GLX context (see saver.h). This
// file reads the command line and runs the saver.

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell_rules.h"
#include "platform/posix/tune_allocator.h"
#include "platform/x11/options.h"
#include "platform/x11/runtime.h"
#include "platform/x11/saver.h"

#ifndef VELORIN_VERSION
#define VELORIN_VERSION "0"
#endif

int main(int argc, char** argv) {
  using namespace velorin;
  using namespace velorin::x11;
  std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseOptions(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "velorin: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("velorin %s\n", VELORIN_VERSION);
    return 0;
  }

  TuneAllocator();
  if (!InstallSignalHandlers()) {
    std::fprintf(stderr, "velorin: cannot set up signal handling\n");
    return 1;
  }
  // The process's worker threads; the sessions borrow them, one at a time.
  WorkerPool pool(PoolThreads(parsed.options.threads));
  Saver saver(parsed.options, pool);
  const int status = saver.Start();
  if (status != 0) return status;
  saver.Run();
  return 0;
}
