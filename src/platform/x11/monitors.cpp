#include "platform/x11/monitors.h"

#include <X11/Xutil.h>

#ifdef VELORIN_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#ifdef VELORIN_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif

namespace velorin {
namespace x11 {
namespace {

#ifdef VELORIN_HAVE_XRANDR
// RandR 1.5's monitors: what the desktop itself treats as monitors, the
// primary marked, including those an administrator defined by hand.
std::vector<MonitorRect> RandrMonitors(Display* dpy, int screen) {
  std::vector<MonitorRect> out;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5)) {
    return out;
  }
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(dpy, RootWindow(dpy, screen), True, &count);
  for (int k = 0; info && k < count; ++k) {
    out.push_back({info[k].x, info[k].y, info[k].width, info[k].height, info[k].primary != 0});
  }
  if (info) XRRFreeMonitors(info);
  return out;
}
#endif

#ifdef VELORIN_HAVE_XINERAMA
// Older servers: Xinerama's screens, which know no primary.
std::vector<MonitorRect> XineramaMonitors(Display* dpy) {
  std::vector<MonitorRect> out;
  int eventBase = 0, errorBase = 0;
  if (!XineramaQueryExtension(dpy, &eventBase, &errorBase) || !XineramaIsActive(dpy)) return out;
  int count = 0;
  XineramaScreenInfo* info = XineramaQueryScreens(dpy, &count);
  for (int k = 0; info && k < count; ++k) {
    out.push_back({info[k].x_org, info[k].y_org, info[k].width, info[k].height, false});
  }
  if (info) XFree(info);
  return out;
}
#endif

}  // namespace

std::vector<MonitorRect> ReportedMonitors(Display* dpy, int screen) {
  std::vector<MonitorRect> out;
#ifdef VELORIN_HAVE_XRANDR
  out = RandrMonitors(dpy, screen);
#endif
#ifdef VELORIN_HAVE_XINERAMA
  if (out.empty()) out = XineramaMonitors(dpy);
#endif
  (void)dpy;
  (void)screen;
  return out;
}

std::vector<MonitorRect> FullScreenMonitors(Display* dpy, int screen) {
  return ChooseMonitors(ReportedMonitors(dpy, screen),
                        {0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)});
}

}  // namespace x11
}  // namespace velorin
