// How a saver's windows follow a change of the monitors while it runs: the
// window that covers the k-th monitor (the primary first) goes on covering
// whatever is k-th in the new layout, moved and resized where that differs;
// windows beyond the new count close, monitors beyond the old count get new
// windows. The primary's window, the main one, is never closed.
#pragma once

#include <vector>

namespace velorin {

// A monitor's rectangle in virtual-screen pixels, and whether the system
// calls it the primary display.
struct DeskRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

bool operator==(const DeskRect& a, const DeskRect& b);

struct DeskChange {
  std::vector<int> reshaped;       // windows whose monitor moved or changed size
  std::vector<int> closed;         // windows with no monitor left, highest first
  std::vector<DeskRect> opened;    // monitors that need a new window, in order
};

// `before`: the windows' monitors now; `after`: the new layout, which holds
// at least the primary.
DeskChange PlanDeskChange(const std::vector<DeskRect>& before, const std::vector<DeskRect>& after);

}  // namespace velorin
