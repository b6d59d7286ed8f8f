// Terms that depend on a grid point's X alone, kept per column while one
// thread does its rows of a pass, so that they are made once per distinct X
// instead of once per point. Even and odd rows have sets of their own, as
// their X differ. An entry is used only for the very X it was made from, so
// any grid gets the values it would get without it.
#pragma once

#include <cstdint>
#include <vector>

#include "surface/numeric.h"

namespace velorin {

class ColumnTerms {
 public:
  struct Set {
    std::vector<ext> x, first, second;
    std::vector<unsigned char> valid;
  };

  // Makes room for `columns` columns; entries already made stay.
  void Fit(std::int32_t columns) {
    if (columns <= 0) return;
    const std::size_t n = static_cast<std::size_t>(columns);
    for (Set& set : sets_) {
      if (set.x.size() >= n) continue;
      set.x.resize(n);
      set.first.resize(n);
      set.second.resize(n);
      set.valid.resize(n, 0);
    }
  }

  Set& ForRow(std::int32_t row) { return sets_[row & 1]; }

 private:
  Set sets_[2];
};

}  // namespace velorin
