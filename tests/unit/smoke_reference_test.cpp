/*
 * Generates a 10 by 10 surface and pins one cell to reference numbers.
 */
#include <gtest/gtest.h>

#include "surface/generator.h"

TEST(Smoke, ReferenceCellPattern1) {
  auto s = velorin::SaverState::Create();
  s->GridRows = 10;
  s->GridCols = 10;
  s->Settings.Algoritm = 1;
  velorin::GenerateSurface(*s);
  EXPECT_NEAR(static_cast<double>(s->Grid.CellX[3][7]), 0.175, 1e-15);
  // The tolerance is half a unit in the sixth decimal.
  EXPECT_NEAR(static_cast<double>(s->Grid.PatternA[3][7]), 0.303855, 5e-7);
}
