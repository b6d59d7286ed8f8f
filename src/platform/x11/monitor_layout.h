// Where a window lies among the monitors. Plain data, no X: the discovery
// (monitors.h) feeds it.
#pragma once

#include <vector>

#include "app/desk_layout.h"

namespace velorin {
namespace x11 {

// A rectangle of the root window, in root (virtual-screen) pixels.
using MonitorRect = DeskRect;

// Whether a window (in root pixels) shows only on a monitor other than the
// primary: wholly within one such monitor and sharing no pixel with the
// primary. With the field kept to the primary, such a window stays black.
// `monitors` as ChooseMonitors gives them; a window on no monitor, or
// across several, is not off the primary.
bool LiesOffThePrimary(const MonitorRect& window, const std::vector<MonitorRect>& monitors);

}  // namespace x11
}  // namespace velorin
