// Helpers shared by the unit tests: a random source that records (and can
// script) every draw, a sink that records the triangle stream, and a scope
// that unmasks the floating-point traps the heart must never raise.
#pragma once

#include <fenv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iomanip>
#include <memory>
#include <vector>

#include "render/triangles.h"
#include "surface/random.h"
#include "render/saver_state.h"

namespace velorin_test {

using velorin::ext;

// Records the bound N of every Random(N) call. Scripted results are served
// first, in order; after that a constant if one is set, else a seeded PCG so
// that long runs still see well-spread values.
class RecordingRandom final : public velorin::RandomSource {
 public:
  explicit RecordingRandom(std::uint64_t seed = 1) : pcg_(seed) {}

  std::int32_t Random(std::int32_t n) override {
    bounds.push_back(n);
    if (!script_.empty()) {
      const std::int32_t v = script_.front();
      script_.pop_front();
      return v;
    }
    if (useConstant_) return constant_ < n ? constant_ : n - 1;
    return pcg_.Random(n);
  }
  void Seed(std::uint64_t seed) override { pcg_.Seed(seed); }

  void Script(std::initializer_list<std::int32_t> values) {
    script_.insert(script_.end(), values.begin(), values.end());
  }
  // Every later unscripted draw returns `value`, or N-1 when N is smaller.
  void Constant(std::int32_t value) {
    constant_ = value;
    useConstant_ = true;
  }

  std::vector<std::int32_t> bounds;  // N of every draw, in call order

 private:
  velorin::Pcg32Random pcg_;
  std::deque<std::int32_t> script_;
  std::int32_t constant_ = 0;
  bool useConstant_ = false;
};

// A fresh state whose Random(N) goes through `rng` (the state's own PCG,
// seeded 0, when null). Tests that compare two states use slots 0 and 1. The
// reference stays valid until the same slot is asked for again.
inline velorin::SaverState& FreshState(velorin::RandomSource* rng = nullptr, int slot = 0) {
  static std::unique_ptr<velorin::SaverState> pool[2];
  pool[slot] = velorin::SaverState::Create();
  if (rng != nullptr) pool[slot]->Rng = rng;
  return *pool[slot];
}

// One triangle of the stream as the sink received it.
struct Tri {
  velorin::Normal n;
  velorin::Corner v[3];
};

struct RecordingSink {
  int begins = 0;
  int ends = 0;
  bool triangleOutsideBatch = false;
  std::vector<Tri> tris;

  void Begin() { ++begins; }
  void Triangle(const velorin::Normal& n, const velorin::Corner& a, const velorin::Corner& b,
                const velorin::Corner& c) {
    if (begins != ends + 1) triangleOutsideBatch = true;
    tris.push_back({n, {a, b, c}});
  }
  void End() { ++ends; }
};

// Unmasks invalid-operation, division-by-zero and overflow traps for the
// scope, with the sticky flags cleared, and puts the caller's masks back.
class FpTrapScope {
 public:
  FpTrapScope() : saved_(fegetexcept()) {
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  ~FpTrapScope() {
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    if (saved_ > 0) feenableexcept(saved_);
  }
  FpTrapScope(const FpTrapScope&) = delete;
  FpTrapScope& operator=(const FpTrapScope&) = delete;

  // An x87 exception is delivered at the next floating-point instruction, so
  // one raised by the last instruction of a run may still be pending; its
  // flag shows here. Non-zero means a trap that the run should have taken.
  int Raised() const { return fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }

 private:
  int saved_;
};

inline bool Finite(ext v) { return std::isfinite(v); }
inline bool Finite(const velorin::Vec3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline double D(ext v) { return static_cast<double>(v); }

// The same value, bit for bit: the 80 bits of an x87 extended value, not the
// padding that fills its storage to 16 bytes (whatever an earlier store left
// there). Unlike ==, tells -0 from +0 and matches a NaN with itself.
inline bool SameBits(ext a, ext b) { return std::memcmp(&a, &b, 10) == 0; }
inline bool SameBits(const velorin::AnimationState& a, const velorin::AnimationState& b) {
  return SameBits(a.PhaseA, b.PhaseA) && SameBits(a.RateA, b.RateA) &&
         SameBits(a.PhaseB, b.PhaseB) && SameBits(a.RateB, b.RateB) &&
         SameBits(a.PhaseC, b.PhaseC) && SameBits(a.RateC, b.RateC);
}
// Rows 0..lastRow, columns 0..lastCol of two grids' arrays, bit for bit.
template <typename Arrays>
inline bool SameBits(const Arrays& a, const Arrays& b, int lastRow, int lastCol) {
  for (int i = 0; i <= lastRow; ++i)
    for (int j = 0; j <= lastCol; ++j)
      if (!SameBits(a[i][j], b[i][j])) return false;
  return true;
}

// |a - b| <= tol, compared in extended precision (EXPECT_NEAR would round
// both sides to double first).
inline ::testing::AssertionResult NearL(ext a, ext b, ext tol) {
  const ext diff = std::fabs(a - b);
  if (diff <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(21) << a << " vs " << b << " differ by " << diff << " > " << tol;
}

}  // namespace velorin_test
