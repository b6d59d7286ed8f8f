// The table-driven sine, cosine and logarithm against the x87 instructions
// they stand in for: over dense sweeps of the argument ranges the saver
// produces, and at the values where a reduction or table step changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "surface/fast_math.h"

namespace velorin {
namespace {

#if VELORIN_X87

// One unit in the last place of `v` (64-bit mantissa).
ext Ulp(ext v) {
  if (v == 0) return std::numeric_limits<ext>::denorm_min();
  int e = 0;
  std::frexp(v, &e);
  return std::ldexp(1.0L, e - 64);
}

struct Check {
  std::string failure;
  long worse = 0;
  // The instructions are not correctly rounded, and their last bit differs
  // between processor makers, while the tables are the same everywhere: a
  // fast value within one unit in the last place of one maker's instruction
  // is within two of another's. Never more.
  void Compare(const char* name, ext x, ext fast, ext exact) {
    const ext diff = std::fabs(fast - exact);
    if (diff <= 2 * Ulp(exact) && std::signbit(fast) == std::signbit(exact)) return;
    if (diff <= 2 * Ulp(exact) && exact == 0) return;
    ++worse;
    if (failure.empty()) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s(%.21Lg) = %.21Lg, instruction %.21Lg", name, x, fast,
                    exact);
      failure = buf;
    }
  }
};

struct Range {
  const char* what;
  long double lo, hi;
};

// Sine and cosine arguments: the reduced range, the patterns (at most 20 in
// magnitude), live pattern 4's steps, the relief's 2*pi*S for colours that
// the fold left negative, and a wide margin beyond.
const Range kTrigRanges[] = {
    {"table range", -0.8L, 0.8L},      {"small", -0.0625L, 0.0625L},
    {"patterns", -20.0L, 20.0L},       {"live pattern 4", -6.0L, 6.0L},
    {"relief", -400.0L, 60.0L},        {"far", -100000.0L, 100000.0L},
};

TEST(FastMath, SineAndCosineFollowTheInstructionsOverDenseSweeps) {
  ExtendedPrecisionScope precision;
  std::mt19937_64 rng(20261216);
  for (const Range& r : kTrigRanges) {
    SCOPED_TRACE(r.what);
    Check check;
    std::uniform_real_distribution<long double> pick(r.lo, r.hi);
    for (int k = 0; k < 300000; ++k) {
      // Evenly spaced points, and random ones with all 64 bits in use.
      const ext x = k % 2 ? pick(rng) : r.lo + (r.hi - r.lo) * (static_cast<ext>(k) / 300000);
      check.Compare("sin", x, FastSin(x), Sin(x));
      check.Compare("cos", x, FastCos(x), Cos(x));
    }
    EXPECT_EQ(check.worse, 0) << check.failure;
  }
}

TEST(FastMath, SineAndCosineAtReductionAndTableEdges) {
  ExtendedPrecisionScope precision;
  std::vector<ext> xs = {0.0L, -0.0L, 1e-30L, -1e-30L, 1e-10L, 0.0625L, 0.78539816339744830962L,
                         0.7853981633974483096L * 3, 1.0L, 1048575.9L, 1048576.0L, 3e6L, -3e6L};
  // Near multiples of pi/2 the result is tiny and rests on the exact
  // reduction: the products the patterns form there (5*pi*-0.2 is -pi).
  for (int k = -40; k <= 40; ++k) {
    const ext m = static_cast<ext>(k) * (kPi / 2);
    xs.insert(xs.end(), {m, std::nextafter(m, 1e9L), std::nextafter(m, -1e9L)});
  }
  xs.insert(xs.end(), {k5Pi * -0.2L, kPi, -kPi, k2Pi, k4Pi * 0.5L, k10Pi, k3Pi * -1.0L});
  // Table points j/512 and halfway between, where the nearest entry changes.
  for (int j = 0; j <= 404; ++j) {
    const ext p = static_cast<ext>(j) / 512;
    const ext mid = (static_cast<ext>(j) + 0.5L) / 512;
    xs.insert(xs.end(), {p, std::nextafter(p, 1.0L), mid, std::nextafter(mid, 0.0L),
                         std::nextafter(mid, 1.0L)});
  }
  Check check;
  for (ext x : xs) {
    for (ext v : {x, -x}) {
      check.Compare("sin", v, FastSin(v), Sin(v));
      check.Compare("cos", v, FastCos(v), Cos(v));
    }
  }
  EXPECT_EQ(check.worse, 0) << check.failure;
  EXPECT_TRUE(std::isnan(FastSin(std::numeric_limits<ext>::infinity())));
  EXPECT_TRUE(std::isnan(FastCos(std::numeric_limits<ext>::quiet_NaN())));
}

// Logarithm arguments: pattern 22 (1e-5..2), patterns 26, 29 and 30 (0.001
// up to squares of values below 600), the live patterns (0.01..100).
TEST(FastMath, LogarithmFollowsTheInstructionOverDenseSweeps) {
  ExtendedPrecisionScope precision;
  const Range ranges[] = {
      {"pattern 22", 1e-5L, 2.0L},          {"near one", 0.99L, 1.01L},
      {"live patterns", 0.01L, 100.0L},     {"patterns 29 and 30", 0.001L, 2e11L},
  };
  std::mt19937_64 rng(77);
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.what);
    Check check;
    // Spread evenly in the logarithm, so every exponent and table entry is met.
    std::uniform_real_distribution<long double> pick(std::log(r.lo), std::log(r.hi));
    for (int k = 0; k < 300000; ++k) {
      const ext x = std::exp(pick(rng));
      check.Compare("ln", x, FastLn(x), Ln(x));
    }
    EXPECT_EQ(check.worse, 0) << check.failure;
  }
}

TEST(FastMath, LogarithmAtExponentAndTableEdges) {
  ExtendedPrecisionScope precision;
  std::vector<ext> xs = {1.0L, 2.0L, 0.5L, 4.0L, 0.25L, 1e-5L, 0.001L, 0.01L, 0.1L,
                         1.0000001L, 0.9999999L, 1.4142135623730950488L, 3e11L,
                         1e300L, 1e-300L, std::numeric_limits<ext>::denorm_min()};
  // Powers of two and the points where the table entry changes, with their
  // neighbours; 1 from below meets the last entry of the table.
  for (int e = -20; e <= 40; ++e) {
    const ext p = std::ldexp(1.0L, e);
    xs.insert(xs.end(), {p, std::nextafter(p, 0.0L), std::nextafter(p, 1e30L)});
  }
  for (int i = 0; i <= 256; ++i) {
    const ext edge = 1.0L + (static_cast<ext>(i) + 0.5L) / 256;
    xs.insert(xs.end(), {edge, std::nextafter(edge, 0.0L), std::nextafter(edge, 4.0L),
                         edge / 2, edge * 1024});
  }
  Check check;
  for (ext x : xs) check.Compare("ln", x, FastLn(x), Ln(x));
  EXPECT_EQ(check.worse, 0) << check.failure;
  EXPECT_TRUE(std::isinf(FastLn(std::numeric_limits<ext>::infinity())));
}

#endif  // VELORIN_X87

}  // namespace
}  // namespace velorin
