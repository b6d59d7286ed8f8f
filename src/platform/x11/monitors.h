// The monitors of an X screen, for the full-screen saver: RandR 1.5's
// monitors, else Xinerama's screens, else the screen as one.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/monitor_layout.h"

namespace velorin {
namespace x11 {

// What the server reports, as it reports it; empty when it reports nothing.
std::vector<MonitorRect> ReportedMonitors(Display* dpy, int screen);

// ChooseMonitors over what the server reports: never empty, the
// primary first.
std::vector<MonitorRect> FullScreenMonitors(Display* dpy, int screen);

// Asks for RandR's notices of a change of the screen, its CRTCs or outputs
// on the root window; false when the server (or this build) has no RandR.
bool WatchMonitorChanges(Display* dpy, int screen);

// Whether `ev` is such a notice; Xlib's idea of the screen size is brought
// up to date with it.
bool IsMonitorChange(Display* dpy, XEvent& ev);

}  // namespace x11
}  // namespace velorin
