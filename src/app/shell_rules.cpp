/*
 * Holds small helpers for a shell's start and input; apart from ClockSeed's reading of the clock,
 * they work on what the caller passes in.
 */
#include "app/shell_rules.h"

#include <chrono>
#include <cstdlib>

#include "surface/worker_pool.h"

namespace velorin {

std::uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

int PoolThreads(int requested) {
  return requested > 0 ? requested : WorkerPool::HardwareThreads();
}

bool IsMouseJump(int fromX, int fromY, int toX, int toY) {
  // Each axis is judged alone and the limit itself is no jump: (90, 90) and (100, 0) are not,
  // (101, 0) is.
  return std::abs(toX - fromX) > kMouseJumpLimit || std::abs(toY - fromY) > kMouseJumpLimit;
}

SaverSettings LoadOrRecover(SettingsStore& store,
                            const std::function<void(const std::string&)>& report) {
  SaverSettings settings;
  const SettingsOutcome loaded = LoadSettings(settings, store);
  if (!loaded.ok) {
    report(loaded.message);
    // Starts at the field that failed, so values read before it are kept.
    ApplyDefaultsFrom(settings, loaded.failedField);
  }
  return settings;
}

}  // namespace velorin
