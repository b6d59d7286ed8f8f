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

}  // namespace x11
}  // namespace velorin
