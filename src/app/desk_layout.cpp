#include "app/desk_layout.h"

#include <algorithm>

namespace velorin {

bool operator==(const DeskRect& a, const DeskRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.primary == b.primary;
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
