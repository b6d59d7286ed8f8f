#include "app/desk_layout.h"

#include <algorithm>

namespace velorin {

bool operator==(const DeskRect& a, const DeskRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.primary == b.primary;
}

namespace {

bool Within(const DeskRect& inner, const DeskRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

std::vector<DeskRect> ChooseMonitors(const std::vector<DeskRect>& reported, const DeskRect& screen) {
  std::vector<DeskRect> kept;
  for (const DeskRect& m : reported) {
    // Clipped to the screen: a window reaching past it would draw where no
    // one sees it, and one wholly outside would not show at all.
    const int left = std::max(m.x, screen.x);
    const int top = std::max(m.y, screen.y);
    const int right = std::min(m.x + m.width, screen.x + screen.width);
    const int bottom = std::min(m.y + m.height, screen.y + screen.height);
    if (m.width <= 0 || m.height <= 0 || right <= left || bottom <= top) continue;
    DeskRect clipped{left, top, right - left, bottom - top, m.primary};
    auto outer = std::find_if(kept.begin(), kept.end(),
                              [&](const DeskRect& k) { return Within(clipped, k); });
    if (outer != kept.end()) {
      outer->primary = outer->primary || clipped.primary;
      continue;
    }
    // One reported earlier that lies inside this one goes, its place and
    // its primary mark passing to this one (the first of them keeps its
    // place in the order).
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t place = kNone;
    for (std::size_t k = 0; k < kept.size();) {
      if (!Within(kept[k], clipped)) {
        ++k;
        continue;
      }
      clipped.primary = clipped.primary || kept[k].primary;
      if (place == kNone) {
        place = k++;
      } else {
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    if (place == kNone) {
      kept.push_back(clipped);
    } else {
      kept[place] = clipped;
    }
  }
  if (kept.size() < 2) return {DeskRect{screen.x, screen.y, screen.width, screen.height, true}};

  auto primary = std::find_if(kept.begin(), kept.end(), [](const DeskRect& k) { return k.primary; });
  if (primary == kept.end()) primary = kept.begin();
  std::rotate(kept.begin(), primary, primary + 1);
  for (std::size_t k = 0; k < kept.size(); ++k) kept[k].primary = k == 0;
  return kept;
}

DeskChange PlanDeskChange(const std::vector<DeskRect>& before, const std::vector<DeskRect>& after) {
  DeskChange change;
  // The main window stays even when the system momentarily lists nothing.
  const int keep = std::max<int>(1, static_cast<int>(std::min(before.size(), after.size())));
  for (int k = 0; k < keep && k < static_cast<int>(before.size()); ++k) {
    if (k < static_cast<int>(after.size()) && !(before[k] == after[k])) change.reshaped.push_back(k);
  }
  for (int k = static_cast<int>(before.size()) - 1; k >= keep; --k) change.closed.push_back(k);
  for (std::size_t k = before.size(); k < after.size(); ++k) change.opened.push_back(after[k]);
  return change;
}

}  // namespace velorin
