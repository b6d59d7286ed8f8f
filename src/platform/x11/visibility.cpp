#include "platform/x11/visibility.h"

#include <initializer_list>

namespace velorin {
namespace x11 {

bool DisplayLit(const DisplayPower& power) {
  if (!power.known || !power.enabled) return true;
  switch (power.level) {
    case kPowerStandby:
    case kPowerSuspend:
    case kPowerOff:
      return false;
    default:
      return true;
  }
}

bool WindowSeen(const WindowView& view) {
  return view.mapped && view.visibility != Visibility::FullyObscured;
}

bool ShouldDraw(const DisplayPower& power, const WindowView& view) {
  return DisplayLit(power) && WindowSeen(view);
}

std::int64_t NextWake(bool drawing, std::int64_t nextTick, std::int64_t nextPowerCheck,
                      std::int64_t nextMonitorCheck) {
  if (drawing) return nextTick;
  std::int64_t wake = -1;
  for (std::int64_t check : {nextPowerCheck, nextMonitorCheck}) {
    if (check >= 0 && (wake < 0 || check < wake)) wake = check;
  }
  return wake;
}

}  // namespace x11
}  // namespace velorin
