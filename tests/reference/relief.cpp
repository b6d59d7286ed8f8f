// ReliefCell point by point: a plain copy of the saver's relief modes, kept
// separate on purpose (see colour.cpp).
#include "reference/frame.h"

namespace velorin {

void ReliefCell(SaverState& s, std::int32_t i, std::int32_t j) {
  SurfaceGrid& g = s.Grid;
  const ext r = g.CellRed[i][j];
  const ext gr = g.CellGreen[i][j];
  const ext b = g.CellBlue[i][j];
  const ext jit = g.CellJitter[i][j];
  const ext sum = (r + gr) + b;
  ext& z = g.CellZ[i][j];
  switch (s.Settings.Bright) {
    case 1: z = Sin(k2Pi * sum) / 30.0L + jit; break;
    case 2: z = Sin(k2Pi * sum) / 30.0L + 0.5L * jit; break;
    case 3: z = Sin(k2Pi * sum) / 30.0L + 0.2L * jit; break;
    case 4: z = sum / 3.5L + jit; break;
    case 5: z = 0.5L * jit + sum / 3.5L; break;
    case 6: z = 0.2L * jit + sum / 3.5L; break;
    case 7: z = 0.1L * jit + sum / 3.5L; break;
    case 8: z = Sin(kPi * sum); break;
    case 9: z = sum / 3.5L; break;
    case 10: {
      ext lo = r;
      if (gr < lo) lo = gr;
      if (b < lo) lo = b;
      z = lo;
      break;
    }
    default: break;  // no mode: the last height stands
  }
}

}  // namespace velorin
