/*
 * Produces a repeatable stream of 32-bit numbers from a 64-bit state and scales them to a range
 * without bias.
 */
#include "surface/random.h"

namespace velorin {

void Pcg32Random::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (0xda3e39cb94b95bdbULL << 1u) | 1u;
  // Steps once before and once after adding the seed, so the first number handed out already
  // depends on it.
  Next();
  state_ += seed;
  Next();
}

std::uint32_t Pcg32Random::Next() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::int32_t Pcg32Random::Random(std::int32_t n) {
  if (n < 1) return 0;
  const auto bound = static_cast<std::uint32_t>(n);
  std::uint64_t m = static_cast<std::uint64_t>(Next()) * bound;
  auto low = static_cast<std::uint32_t>(m);
  if (low < bound) {
    // This is 2^32 mod bound: for n = 100, low parts below 96 are redrawn.
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(Next()) * bound;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::int32_t>(m >> 32u);
}

}  // namespace velorin
