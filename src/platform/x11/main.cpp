// velorin: the saver on Wayland (platform/wayland) or on X11 with a legacy
// GLX context (see saver.h). This file reads the command line, chooses the
// platform and runs the saver.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell_rules.h"
#include "platform/posix/tune_allocator.h"
#include "platform/x11/options.h"
#include "platform/x11/runtime.h"
#include "platform/x11/saver.h"
#ifdef VELORIN_HAVE_WAYLAND
#include "platform/wayland/saver.h"
#endif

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

  // Wayland when a compositor can be reached, else X11; --root and
  // --window-id name X11 windows, so they go to X11 unless forced.
  const Options& o = parsed.options;
  const bool x11Mode = o.target == Target::Root || o.target == Target::WindowId;
  void* wayland = nullptr;
#ifdef VELORIN_HAVE_WAYLAND
  if (o.platform == Platform::Wayland || (o.platform == Platform::Auto && !x11Mode)) {
    wayland = velorin::wayland::Connect();
  } else if (o.platform == Platform::Auto) {
    // An X11 mode with no X server but a compositor: say what it is.
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy) {
      XCloseDisplay(dpy);
    } else {
      wayland = velorin::wayland::Connect();
    }
  }
#endif
  if (o.platform == Platform::Wayland && !wayland) {
#ifdef VELORIN_HAVE_WAYLAND
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "velorin: --platform wayland: cannot reach a Wayland compositor (WAYLAND_DISPLAY '%s')\n",
                 name ? name : "");
#else
    std::fprintf(stderr, "velorin: --platform wayland: this velorin was built without Wayland\n");
#endif
    return 2;
  }
  if (wayland && x11Mode) {
    std::fprintf(stderr, "velorin: %s is an X11 mode; on Wayland use --fullscreen or a window\n",
                 o.target == Target::Root ? "--root" : "--window-id");
    return 2;
  }
  if (o.platform == Platform::X11) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
      const char* name = std::getenv("DISPLAY");
      std::fprintf(stderr, "velorin: --platform x11: cannot open display '%s'\n", name ? name : "");
      return 2;
    }
    XCloseDisplay(dpy);
  }

  TuneAllocator();
  if (!InstallSignalHandlers()) {
    std::fprintf(stderr, "velorin: cannot set up signal handling\n");
    return 1;
  }
  // The process's worker threads; the sessions borrow them, one at a time.
  WorkerPool pool(PoolThreads(parsed.options.threads));
#ifdef VELORIN_HAVE_WAYLAND
  if (wayland) return velorin::wayland::Run(o, pool, static_cast<wl_display*>(wayland));
#endif
  Saver saver(parsed.options, pool);
  const int status = saver.Start();
  if (status != 0) return status;
  saver.Run();
  return 0;
}
