// The state a saver runs on: the six settings on top of the surface state.
// A session owns one; each test builds its own.
#pragma once

#include <memory>

#include "settings/saver_settings.h"
#include "surface/generator.h"
#include "surface/state.h"
#include "surface/worker_pool.h"

namespace velorin {

struct SaverState : SurfaceState {
  SaverSettings Settings{};

  // Small until its grid is sized; kept on the heap so that its address
  // stays put for whoever holds it.
  static std::unique_ptr<SaverState> Create() { return std::make_unique<SaverState>(); }
};

// The generator for the pattern the settings name.
inline void PatternPass(SaverState& s) { PatternPass(s, s.Settings.Algoritm); }
inline void GenerateSurface(SaverState& s) { GenerateSurface(s, s.Settings.Algoritm); }
inline void PatternPass(SaverState& s, WorkerPool& pool) {
  PatternPass(s, s.Settings.Algoritm, ContextOf(s), pool);
}
inline void GenerateSurface(SaverState& s, WorkerPool& pool) {
  GenerateSurface(s, s.Settings.Algoritm, pool);
}

}  // namespace velorin
