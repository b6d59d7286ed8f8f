// What the generator and the frame compute on, apart from the settings: the
// grid's size, the picture it is sized for, the animation and its rotation,
// the cells and the random source. The settings come on top of it (render/
// saver_state.h), so this layer needs nothing from settings/.
#pragma once

#include <cstdint>

#include "surface/grid.h"
#include "surface/numeric.h"
#include "surface/random.h"

namespace velorin {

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

struct SurfaceState {
  std::int32_t GridRows = 0;
  std::int32_t GridCols = 0;
  std::int32_t ViewWidth = 0;
  std::int32_t ViewHeight = 0;
  AnimationState Animation{};
  RotationMatrixT RotationMatrix{};
  ext WaveA = 0;
  ext WaveB = 0;
  SurfaceGrid Grid;

  // Random(N) draws from here; tests may point it at a source of their own.
  Pcg32Random DefaultRandom;
  RandomSource* Rng = &DefaultRandom;
  std::int32_t Random(std::int32_t n) { return Rng->Random(n); }

  SurfaceState() = default;
  SurfaceState(const SurfaceState&) = delete;
  SurfaceState& operator=(const SurfaceState&) = delete;

  // Sets the grid's last row and column and gives it cells for them.
  void SizeGrid(std::int32_t rows, std::int32_t cols) {
    GridRows = rows;
    GridCols = cols;
    Grid.Reserve(rows, cols);
  }

  // The last row and column a routine may touch: the request, bounded by
  // the cells the grid has. Negative when the grid is empty.
  std::int32_t LastRow() const { return GridRows < Grid.RowCount() ? GridRows : Grid.RowCount() - 1; }
  std::int32_t LastCol() const { return GridCols < Grid.ColCount() ? GridCols : Grid.ColCount() - 1; }
};

}  // namespace velorin
