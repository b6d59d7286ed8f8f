#include "platform/x11/monitor_layout.h"

#include <algorithm>

namespace velorin {
namespace x11 {

namespace {

bool Overlap(const MonitorRect& a, const MonitorRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

bool Within(const MonitorRect& inner, const MonitorRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

bool LiesOffThePrimary(const MonitorRect& window, const std::vector<MonitorRect>& monitors) {
  bool withinSecondary = false;
  for (const MonitorRect& m : monitors) {
    // Monitors may overlap without being repeats; any share of the primary
    // keeps the window drawn.
    if (m.primary && Overlap(window, m)) return false;
    if (!m.primary && Within(window, m)) withinSecondary = true;
  }
  return withinSecondary;
}

}  // namespace x11
}  // namespace velorin
