// Extended-precision sine, cosine and logarithm computed with ordinary x87
// arithmetic and small tables, several times faster than the microcoded
// fsin, fcos and fyl2x and agreeing with them to the last bit or one unit in
// it.
//
// They follow the instructions, not the true functions: the argument of a
// sine or cosine is reduced by the same 66-bit pi the x87 uses, and the
// logarithm is ln2 * log2(x) with the extended ln 2, as fyl2x gives it. Every
// step is a plain long double operation, so the Linux and Windows builds get
// the same bits; no C library function is called. Each function is inline so
// that independent calls overlap in the pipeline.
//
// Precision: the results rely on 64-bit x87 precision, which every numeric
// pass sets with ExtendedPrecisionScope.
#pragma once

#include <cstdint>
#include <cstring>

#include "surface/numeric.h"

namespace velorin {

namespace fast_math_detail {

#if defined(__GNUC__)
#define VELORIN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VELORIN_ALWAYS_INLINE inline
#endif

// Only the leading parts need all 64 bits; the small corrections are doubles,
// which the x87 loads far faster than 80-bit values.
struct SinCosEntry {
  ext sinHi, cosHi;
  double sinLo, cosLo;
};

struct LnEntry {
  ext lnHi;
  double reciprocal;  // 24 significant bits, so that products with it are exact
  double lnLo;
};

#include "surface/fast_math_tables.inc"

// Adding this rounds any value below 2^62 to an integer.
constexpr double kRoundToInteger = 13835058055282163712.0;  // 1.5 * 2^63

// Beyond this the exact reduction below would need more bits of pi; the
// instruction handles such arguments (none occur in the saver).
constexpr double kReduceLimit = 1048576.0;  // 2^20

// An integral extended value as an integer (fistp; exact, the value being
// integral already).
VELORIN_ALWAYS_INLINE std::int64_t ToInteger(ext integral) {
#if VELORIN_X87
  std::int64_t i;
  __asm__("fistpll %0" : "=m"(i) : "t"(integral) : "st");
  return i;
#else
  return static_cast<std::int64_t>(integral);
#endif
}

VELORIN_ALWAYS_INLINE ext Fabs(ext x) { return x < 0 ? -x : x; }

// x = k * (pi66 / 2) + (hi + lo) with |hi + lo| <= pi66 / 4, the pair exact.
struct Reduced {
  ext hi, lo;
  unsigned quadrant;
};

VELORIN_ALWAYS_INLINE Reduced Reduce(ext x) {
  const ext k = (x * kTwoOverPi66 + kRoundToInteger) - kRoundToInteger;
  const ext r1 = x - k * kHalfPi66Hi;  // exact
  const ext p = k * kHalfPi66Lo;       // exact
  const ext s = r1 - p;
  const ext bb = s - r1;
  const ext err = (r1 - (s - bb)) + (-p - bb);  // the rounding error of s
  return {s, err, static_cast<unsigned>(ToInteger(k)) & 3u};
}

// The table point nearest a (0 <= a < 0.79), and d = a - point (exact).
VELORIN_ALWAYS_INLINE const SinCosEntry& Nearest(ext a, ext& d) {
  const ext j = (a * static_cast<double>(kSinSteps) + kRoundToInteger) - kRoundToInteger;
  d = a - j * (1.0 / kSinSteps);
  return kSinCosTable[ToInteger(j)];
}

// sin(d) - d + dl and cos(d) - 1 for the small remainder d (+ dl), |d| <= 2^-10.
VELORIN_ALWAYS_INLINE void SmallAngle(ext d, ext dl, ext& sinTail, ext& cosMinusOne) {
  const ext d2 = d * d;
  sinTail = d * d2 * (-1.0 / 6 + d2 * (1.0 / 120 - d2 * (1.0 / 5040))) + dl;
  cosMinusOne = d2 * (-0.5 + d2 * (1.0 / 24 - d2 * (1.0 / 720))) - d * dl;
}

// -1/6 to all 64 bits: for small arguments its term is too large for a double.
constexpr ext kMinusSixth = -0.166666666666666666666666666666666667L;

// sin(a + al) for 0 <= a <= pi66/4, |al| tiny against a.
VELORIN_ALWAYS_INLINE ext SinReduced(ext a, ext al) {
  if (a < 0.0625) {
    const ext a2 = a * a;
    const ext tail =
        a * a2 *
        (kMinusSixth +
         a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 - a2 * (1.0 / 39916800)))));
    return a + (al + tail);
  }
  ext d;
  const SinCosEntry& e = Nearest(a, d);
  ext sinTail, cosMinusOne;
  SmallAngle(d, al, sinTail, cosMinusOne);
  return e.sinHi +
         (e.cosHi * d + ((e.sinHi * cosMinusOne + e.cosHi * sinTail) + (e.sinLo + e.cosLo * d)));
}

// cos(a + al) for 0 <= a <= pi66/4.
VELORIN_ALWAYS_INLINE ext CosReduced(ext a, ext al) {
  ext d;
  const SinCosEntry& e = Nearest(a, d);
  ext sinTail, cosMinusOne;
  SmallAngle(d, al, sinTail, cosMinusOne);
  return e.cosHi +
         (-(e.sinHi * d) + ((e.cosHi * cosMinusOne - e.sinHi * sinTail) + (e.cosLo - e.sinLo * d)));
}

// sin (cosine = false) or cos of x after the reduction.
VELORIN_ALWAYS_INLINE ext SinOrCos(ext x, bool cosine) {
  const Reduced r = Reduce(x);
  const unsigned q = r.quadrant + (cosine ? 1u : 0u);
  const bool negativeArgument = r.hi < 0;
  const ext a = negativeArgument ? -r.hi : r.hi;
  const ext al = negativeArgument ? -r.lo : r.lo;
  if (q & 1u) {
    const ext v = CosReduced(a, al);  // even in the argument
    return (q & 2u) ? -v : v;
  }
  const ext v = SinReduced(a, al);  // odd in the argument
  return ((q & 2u) != 0) != negativeArgument ? -v : v;
}

}  // namespace fast_math_detail

// fsin(x), to within one unit in the last place.
VELORIN_ALWAYS_INLINE ext FastSin(ext x) {
  if (!(fast_math_detail::Fabs(x) < fast_math_detail::kReduceLimit)) return Sin(x);
  return fast_math_detail::SinOrCos(x, false);
}

// fcos(x), to within one unit in the last place.
VELORIN_ALWAYS_INLINE ext FastCos(ext x) {
  if (!(fast_math_detail::Fabs(x) < fast_math_detail::kReduceLimit)) return Cos(x);
  return fast_math_detail::SinOrCos(x, true);
}

// ln(x) as fyl2x gives it (ln2 * log2 x with the extended ln 2), for x > 0.
VELORIN_ALWAYS_INLINE ext FastLn(ext x) {
  using namespace fast_math_detail;
  static_assert(sizeof(ext) >= 10, "x87 extended layout");
  unsigned char raw[sizeof(ext)];
  std::memcpy(raw, &x, sizeof(ext));
  std::uint64_t mantissa;
  std::uint16_t signExponent;
  std::memcpy(&mantissa, raw, 8);
  std::memcpy(&signExponent, raw + 8, 2);
  // Negative, zero, infinite, NaN, or too far from 1 for the double scale
  // below (none of which the saver produces): the instruction decides.
  if (signExponent < 16383 - 1000 || signExponent > 16383 + 1000) return Ln(x);

  const std::uint64_t fraction = mantissa & 0x7FFFFFFFFFFFFFFFull;
  const unsigned index = static_cast<unsigned>((fraction + (1ull << 54)) >> 55);  // 0..256
  const LnEntry& e = kLnTable[index];
  const int exponent =
      static_cast<int>(signExponent) - 16383 + (index >= static_cast<unsigned>(kLnHalfFrom) ? 1 : 0);

  // m = x / 2^e in [1, 2), and its leading 32 bits, both built as doubles
  // where they fit so that no 80-bit value goes through memory.
  const std::uint64_t unbiased = static_cast<std::uint64_t>(signExponent) - 16383;
  const std::uint64_t scaleBits = (static_cast<std::uint64_t>(1023) - unbiased) << 52;
  double scale;  // 2^-(x's exponent); x's exponent stays within a double's range here
  std::memcpy(&scale, &scaleBits, 8);
  const std::uint64_t highBits = (static_cast<std::uint64_t>(1023) << 52) | ((fraction >> 32) << 21);
  double mHigh;
  std::memcpy(&mHigh, &highBits, 8);
  const ext m = x * scale;                    // exact
  const ext a = static_cast<ext>(mHigh) * e.reciprocal - 1.0L;  // exact
  const ext b = (m - mHigh) * e.reciprocal;  // exact
  const ext t = a + b;
  const ext bb = t - a;
  const ext tLow = (a - (t - bb)) + (b - bb);
  // ln(1 + t) - t, |t| <= 2^-9.
  const ext tail =
      t * t *
      (-0.5 + t * (1.0 / 3 + t * (-0.25 + t * (0.2 + t * (-1.0 / 6 + t * (1.0 / 7 + t * (-0.125 + t * (1.0 / 9))))))));

  // exponent * ln2 + table value + t, each sum kept exact until the last.
  const ext ex = static_cast<ext>(exponent);
  const ext big = ex * kLn2Hi;  // exact
  const ext s1 = big + e.lnHi;  // |big| >= |lnHi| unless big is 0
  const ext err1 = e.lnHi - (s1 - big);
  const ext s2 = s1 + t;
  const ext bb2 = s2 - s1;
  const ext err2 = (s1 - (s2 - bb2)) + (t - bb2);
  const ext small = ((err1 + err2) + (ex * kLn2Lo + e.lnLo)) + ((tLow + tail) + t * kLnScaleMinusOne);
  return s2 + small;
}

#undef VELORIN_ALWAYS_INLINE

}  // namespace velorin
