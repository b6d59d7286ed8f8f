#include "platform/x11/monitor_layout.h"

#include <algorithm>

namespace velorin {
namespace x11 {

namespace {

bool SameArea(const MonitorRect& a, const MonitorRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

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

std::vector<MonitorRect> FullScreenPictures(const std::vector<MonitorRect>& reported,
                                            int screenWidth, int screenHeight) {
  std::vector<MonitorRect> kept;
  for (const MonitorRect& m : reported) {
    // Clipped to the screen: a window reaching past it would draw where no
    // one sees it, and one wholly outside would not show at all.
    const int left = std::max(m.x, 0);
    const int top = std::max(m.y, 0);
    const int right = std::min(m.x + m.width, screenWidth);
    const int bottom = std::min(m.y + m.height, screenHeight);
    if (m.width <= 0 || m.height <= 0 || right <= left || bottom <= top) continue;
    MonitorRect clipped{left, top, right - left, bottom - top, m.primary};
    auto same = std::find_if(kept.begin(), kept.end(),
                             [&](const MonitorRect& k) { return SameArea(k, clipped); });
    if (same != kept.end()) {
      same->primary = same->primary || clipped.primary;
    } else {
      kept.push_back(clipped);
    }
  }
  if (kept.size() < 2) return {MonitorRect{0, 0, screenWidth, screenHeight, true}};

  auto primary = std::find_if(kept.begin(), kept.end(),
                              [](const MonitorRect& k) { return k.primary; });
  if (primary == kept.end()) primary = kept.begin();
  std::rotate(kept.begin(), primary, primary + 1);
  for (std::size_t k = 0; k < kept.size(); ++k) kept[k].primary = k == 0;
  return kept;
}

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
