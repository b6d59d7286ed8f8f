// The working precision shared by the generator and the per-point pass.
//
// Every surface and animation value is an `ext`. On the desktop builds that
// is the 80-bit x87 extended float, and the transcendental functions go
// straight to the x87 instructions so that the Linux and Windows builds
// produce the same bits: the two C libraries implement sinl/logl
// differently, the FPU does not.
//
// WebAssembly has no x87 and no 80-bit type; its long double is a 128-bit
// float done in software, far too slow for a frame. There `ext` is double.
// This is the one place that choice is made: every formula is written once,
// in `ext` and with `_x` literals, which take the working precision.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace velorin {

#if defined(__wasm__)
#define VELORIN_DOUBLE_PRECISION 1
using ext = double;
#else
#define VELORIN_DOUBLE_PRECISION 0
using ext = long double;

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit x87 extended format");
#endif

// A literal in the working precision: 0.3_x is 0.3 as an ext.
constexpr ext operator""_x(long double value) { return static_cast<ext>(value); }

// Each multiple of pi is the value nearest to k*pi in the working precision.
constexpr ext kPi = 3.14159265358979323846264338327950288419716939937510L;
constexpr ext k2Pi = 6.28318530717958647692528676655900576839433879875021L;
constexpr ext k3Pi = 9.42477796076937971538793014983850865259150819812531L;
constexpr ext k4Pi = 12.5663706143591729538505735331180115367886775975004L;
constexpr ext k5Pi = 15.7079632679489661923132169163975144209858469968755L;
constexpr ext k6Pi = 18.8495559215387594307758602996770173051830163962506L;
constexpr ext k8Pi = 25.1327412287183459077011470662360230735773551950008L;
constexpr ext k10Pi = 31.4159265358979323846264338327950288419716939937510L;
constexpr ext kLn2 = 0.693147180559945309417232121458176568075500134360255L;

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#define VELORIN_X87 1
#else
#define VELORIN_X87 0
#endif

// fsin/fcos only reduce arguments below 2^63; anything near that is far
// outside what the animation produces, so the library handles it.
constexpr ext kX87TrigLimit = 4.6116860184273879e18L;  // 2^62

inline ext Sin(ext x) {
#if VELORIN_X87
  if (std::fabs(x) < kX87TrigLimit) {
    ext r;
    __asm__("fsin" : "=t"(r) : "0"(x));
    return r;
  }
#endif
  return std::sin(x);
}

inline ext Cos(ext x) {
#if VELORIN_X87
  if (std::fabs(x) < kX87TrigLimit) {
    ext r;
    __asm__("fcos" : "=t"(r) : "0"(x));
    return r;
  }
#endif
  return std::cos(x);
}

// Natural logarithm; callers keep the argument above zero.
inline ext Ln(ext x) {
#if VELORIN_X87
  ext r;
  __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(kLn2) : "st(1)");
  return r;
#else
  return std::log(x);
#endif
}

// Square root; callers keep the argument at or above zero.
inline ext Sqrt(ext x) {
#if VELORIN_X87
  ext r;
  __asm__("fsqrt" : "=t"(r) : "0"(x));
  return r;
#else
  return std::sqrt(x);
#endif
}

// *out = static_cast<float>(x), stored straight from the x87 stack: the
// compiler otherwise bounces each value through a stack slot into an SSE
// register.
inline void StoreFloat(float* out, ext x) {
#if VELORIN_X87
  __asm__("fstps %0" : "=m"(*out) : "t"(x) : "st");
#else
  *out = static_cast<float>(x);
#endif
}

inline ext Abs(ext x) { return std::fabs(x); }
inline ext Sq(ext x) { return x * x; }

// Forces 64-bit x87 precision for the life of the scope, and restores the
// caller's control word afterwards. Threads made by CreateThread and some GL
// drivers leave the FPU at 53 bits, which would silently round every
// long double like a double. Exception masks are left as the caller set
// them, so the trap tests see the traps they unmasked.
class ExtendedPrecisionScope {
 public:
  ExtendedPrecisionScope() {
#if VELORIN_X87
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    std::uint16_t cw = static_cast<std::uint16_t>((saved_ & ~0x0F00u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
  }
  ~ExtendedPrecisionScope() {
#if VELORIN_X87
    __asm__ volatile("fldcw %0" : : "m"(saved_));
#endif
  }
  ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
  ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

 private:
  [[maybe_unused]] std::uint16_t saved_ = 0;  // x87 builds only
};

// The x87 control word as it stands (0 where there is no x87).
inline std::uint16_t X87ControlWord() {
#if VELORIN_X87
  std::uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
#else
  return 0;
#endif
}

}  // namespace velorin
