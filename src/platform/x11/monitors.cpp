/*
 * Turns what the X server says about its monitors into a list of rectangles, and recognises the
 * events after which that list should be read again. RandR is asked first and Xinerama only when
 * RandR yields nothing; FullScreenMonitors then hands the result, with the size of the root
 * window, to ChooseMonitors. WatchMonitorChanges has to run before IsMonitorChange can recognise
 * anything, since the two share the event base kept in g_randrEventBase. Without RandR at build
 * time both simply answer false.
 */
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
  // XRRGetMonitors belongs to RandR 1.5, so 1.4 gives an empty list here, while 1.5 and 2.0 go on.
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5)) {
    return out;
  }
  int count = 0;
  // True asks for active monitors only. A null result skips the loop and leaves the list empty,
  // which lets the caller fall back.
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
  // Asked only after an empty answer, because Xinerama's rectangles would lose RandR's primary
  // mark.
  if (out.empty()) out = XineramaMonitors(dpy);
#endif
  (void)dpy;
  (void)screen;
  return out;
}

std::vector<MonitorRect> FullScreenMonitors(Display* dpy, int screen) {
  // The root's size from the server, not Xlib's copy: that one only follows
  // a resize once its notice has been read.
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy, RootWindow(dpy, screen), &root, &x, &y, &width, &height, &border,
                    &depth)) {
    width = static_cast<unsigned>(DisplayWidth(dpy, screen));
    height = static_cast<unsigned>(DisplayHeight(dpy, screen));
  }
  return ChooseMonitors(ReportedMonitors(dpy, screen),
                        {0, 0, static_cast<int>(width), static_cast<int>(height)});
}

#ifdef VELORIN_HAVE_XRANDR
namespace {
// The server assigns extension event numbers at run time; -1 means no watch has been set up, and
// IsMonitorChange then matches nothing.
int g_randrEventBase = -1;
}  // namespace

bool WatchMonitorChanges(Display* dpy, int screen) {
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase)) return false;
  g_randrEventBase = eventBase;
  // CRTC and output changes both arrive as RRNotify, the screen change as its own event type,
  // which is why IsMonitorChange compares against two numbers for three masks.
  XRRSelectInput(dpy, RootWindow(dpy, screen),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  return true;
}

bool IsMonitorChange(Display*, XEvent& ev) {
  if (g_randrEventBase < 0) return false;
  if (ev.type != g_randrEventBase + RRScreenChangeNotify && ev.type != g_randrEventBase + RRNotify) {
    return false;
  }
  XRRUpdateConfiguration(&ev);
  return true;
}
#else
bool WatchMonitorChanges(Display*, int) { return false; }
bool IsMonitorChange(Display*, XEvent&) { return false; }
#endif

}  // namespace x11
}  // namespace velorin
