// Which pictures a full-screen saver draws, from the monitors the X server
// reports. Plain data, no X: the discovery (monitors.h) feeds it.
#pragma once

#include <vector>

#include "app/desk_layout.h"

namespace velorin {
namespace x11 {

// A rectangle of the root window, in root (virtual-screen) pixels.
using MonitorRect = DeskRect;

// One picture per monitor: each rectangle clipped to the screen, the empty
// ones and repeats of an earlier one (mirrored outputs) dropped. Exactly one
// comes out primary, and first: the first reported as primary (a dropped
// repeat passes the mark to the rectangle it repeats), else the first one;
// the others keep the order they were reported in. Fewer than two left, and
// the answer is the whole screen as one picture, as with a single monitor.
std::vector<MonitorRect> FullScreenPictures(const std::vector<MonitorRect>& reported,
                                            int screenWidth, int screenHeight);

// Whether a window (in root pixels) shows only on a monitor other than the
// primary: wholly within one such monitor and sharing no pixel with the
// primary. With the field kept to the primary, such a window stays black.
// `monitors` as FullScreenPictures gives them; a window on no monitor, or
// across several, is not off the primary.
bool LiesOffThePrimary(const MonitorRect& window, const std::vector<MonitorRect>& monitors);

}  // namespace x11
}  // namespace velorin
