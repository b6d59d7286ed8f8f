// Rules every shell applies the same way around the session: the clock
// seed, the mouse jump that ends a full-screen saver, and loading the
// settings with the recovery after a failed read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "settings/saver_settings.h"

namespace velorin {

// A seed for the random source from the clock, new at every start.
std::uint64_t ClockSeed();

// The threads of the process's worker pool for a --threads request: 0 (or
// less) takes every hardware thread.
int PoolThreads(int requested);

// A pointer move of more than this many pixels on either axis, between two
// moves (or since the start), ends a full-screen saver; slower movement
// never does, since every smaller move becomes the new reference.
constexpr int kMouseJumpLimit = 100;
bool IsMouseJump(int fromX, int fromY, int toX, int toY);

// LoadSettings, and after a failed read: `report` gets the message, and the
// values from the failed one on take their defaults, in memory only (what is
// stored stays as it is), so the window goes on fully working.
SaverSettings LoadOrRecover(SettingsStore& store,
                            const std::function<void(const std::string&)>& report);

}  // namespace velorin
