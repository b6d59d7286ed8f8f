// Which monitors a full-screen saver covers, and how its windows follow a
// change of them while it runs. Plain data: each shell asks its system for
// the monitors and feeds them in.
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

// One picture per monitor: each rectangle clipped to the virtual screen
// (which may start at negative coordinates), the empty ones dropped, and so
// is one that lies inside another (a repeat, or a mirrored output at a
// smaller resolution: a window of its own would cover part of the larger
// one's with another picture). Exactly one comes out primary, and first:
// the first reported as primary (a dropped monitor passes the mark to the
// one that holds it), else the first one; the others keep the
// order they were reported in. Fewer than two left, and the answer is the
// whole virtual screen as one picture, as with a single monitor.
std::vector<DeskRect> ChooseMonitors(const std::vector<DeskRect>& reported, const DeskRect& screen);

// How the windows follow a new layout: the window that covers the k-th
// monitor (the primary first) goes on covering whatever is k-th in the new
// layout, moved and resized where that differs; windows beyond the new
// count close, monitors beyond the old count get new windows. The primary's
// window, the main one, is never closed.

struct DeskChange {
  std::vector<int> reshaped;       // windows whose monitor moved or changed size
  std::vector<int> closed;         // windows with no monitor left, highest first
  std::vector<DeskRect> opened;    // monitors that need a new window, in order
};

// `before`: the windows' monitors now; `after`: the new layout, which holds
// at least the primary.
DeskChange PlanDeskChange(const std::vector<DeskRect>& before, const std::vector<DeskRect>& after);

}  // namespace velorin
