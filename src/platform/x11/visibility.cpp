/*
 * Turns power and window readings into yes or no, leaning towards drawing: an unknown reading or
 * unexpected level still counts as lit.
 */
#include "platform/x11/visibility.h"

namespace velorin {
namespace x11 {

bool DisplayLit(const DpmsReading& power) {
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

}  // namespace x11
}  // namespace velorin
