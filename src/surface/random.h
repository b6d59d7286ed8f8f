// The random source behind Random(N): a uniform integer in 0..N-1.
#pragma once

#include <cstdint>

namespace velorin {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in 0..n-1, unbiased; 0 when n < 1.
  virtual std::int32_t Random(std::int32_t n) = 0;
  virtual void Seed(std::uint64_t seed) = 0;
};

// PCG32 (XSH-RR) with Lemire's rejection for the bound: small, fast, and the
// same sequence on every platform for the same seed.
class Pcg32Random final : public RandomSource {
 public:
  explicit Pcg32Random(std::uint64_t seed = 0) { Seed(seed); }
  std::int32_t Random(std::int32_t n) override;
  void Seed(std::uint64_t seed) override;
  std::uint32_t Next();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace velorin
