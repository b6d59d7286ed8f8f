// The process-wide records of the saver, grouped in one object that the
// routines take by reference. A shell owns one; each test builds its own.
#pragma once

#include <cstdint>
#include <memory>

#include "settings/saver_settings.h"
#include "surface/numeric.h"
#include "surface/random.h"

namespace velorin {

// Index of the last row and column the grid can hold (601 x 961 cells).
constexpr std::int32_t kMaxGridRows = 600;
constexpr std::int32_t kMaxGridCols = 960;
constexpr std::int32_t kGridStride = kMaxGridCols + 1;

using CellArray = ext[kMaxGridRows + 1][kMaxGridCols + 1];

struct SurfaceGrid {
  ext SeqA[101];
  ext SeqB[101];
  ext SeqC[101];
  CellArray CellX;
  CellArray CellY;
  CellArray CellZ;
  CellArray CellJitter;
  CellArray CellRed;
  CellArray CellGreen;
  CellArray CellBlue;
  CellArray PatternA;
  CellArray PatternB;
  CellArray PatternC;
};

struct AnimationState {
  ext PhaseA;
  ext RateA;
  ext PhaseB;
  ext RateB;
  ext PhaseC;
  ext RateC;
};

struct RotationMatrixT {
  ext M11, M12, M13;
  ext M21, M22, M23;
  ext M31, M32, M33;
};

struct SaverState {
  SaverSettings Settings{};
  std::int32_t GridRows = 0;
  std::int32_t GridCols = 0;
  std::int32_t ViewWidth = 0;
  std::int32_t ViewHeight = 0;
  AnimationState Animation{};
  RotationMatrixT RotationMatrix{};
  ext WaveA = 0;
  ext WaveB = 0;
  SurfaceGrid Grid{};

  // Random(N) draws from here; tests may point it at a source of their own.
  Pcg32Random DefaultRandom;
  RandomSource* Rng = &DefaultRandom;
  std::int32_t Random(std::int32_t n) { return Rng->Random(n); }

  SaverState() = default;
  SaverState(const SaverState&) = delete;
  SaverState& operator=(const SaverState&) = delete;

  // The grid is about 92 MB, so a state always lives on the heap, zeroed,
  // allocated once for the life of its owner.
  static std::unique_ptr<SaverState> Create() { return std::make_unique<SaverState>(); }

  // The last row and column a routine may touch: the request, bounded by
  // the capacity. Negative when the grid is empty.
  std::int32_t LastRow() const { return GridRows < kMaxGridRows ? GridRows : kMaxGridRows; }
  std::int32_t LastCol() const { return GridCols < kMaxGridCols ? GridCols : kMaxGridCols; }
};

}  // namespace velorin
