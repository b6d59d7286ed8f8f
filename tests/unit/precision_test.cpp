// The numeric passes run at 64-bit x87 precision whatever precision the
// calling thread was left at (threads made by CreateThread start at 53 bits),
// and give the caller its control word back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "render/frame_pipeline.h"
#include "render/vertex_chunk.h"
#include "surface/generator.h"
#include "surface/worker_pool.h"
#include "test_support.h"

namespace velorin {
namespace {

#if VELORIN_X87

void SetControlWord(std::uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

struct StreamDigest {
  std::uint64_t hash = 1469598103934665603ULL;
  void Mix(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t k = 0; k < n; ++k) hash = (hash ^ b[k]) * 1099511628211ULL;
  }
};

// Generation and three frames as the saver makes them, on the calling
// thread, with its control word set to `cw`; returns the digest of the last
// frame's stream and leaves the results in `s`.
std::uint64_t RunAtPrecision(SaverState& s, std::uint16_t cw, int pattern) {
  s.DefaultRandom.Seed(4242);
  s.GridRows = 17;
  s.GridCols = 29;
  s.Settings = {70, 1, pattern, 18, 8, false};
  const std::uint16_t saved = X87ControlWord();
  SetControlWord(cw);
  GenerateSurface(s);
  WorkerPool pool(1);
  FramePipeline pipeline;
  StreamDigest d;
  for (int f = 0; f < 3; ++f) {
    d = StreamDigest();
    pipeline.Run(s, pool, [&d](const VertexChunk& chunk) {
      d.Mix(chunk.Vertices(), chunk.VertexCount() * sizeof(ArrayVertex));
    });
  }
  const std::uint16_t after = X87ControlWord();
  SetControlWord(saved);
  EXPECT_EQ(after, cw) << "the caller's control word must come back unchanged";
  return d.hash;
}

TEST(Precision, SameBitsWhateverTheCallersPrecision) {
  for (int pattern : {26, 4}) {
    SCOPED_TRACE(pattern);
    SaverState& extended = velorin_test::FreshState(nullptr, 0);
    SaverState& doubled = velorin_test::FreshState(nullptr, 1);
    const std::uint64_t a = RunAtPrecision(extended, 0x037F, pattern);  // 64-bit precision
    const std::uint64_t b = RunAtPrecision(doubled, 0x027F, pattern);   // 53-bit precision
    EXPECT_EQ(a, b);
    for (int i = 0; i <= 17; ++i) {
      const std::size_t n = 30 * sizeof(ext);
      ASSERT_EQ(0, std::memcmp(extended.Grid.PatternA[i], doubled.Grid.PatternA[i], n)) << i;
      ASSERT_EQ(0, std::memcmp(extended.Grid.CellRed[i], doubled.Grid.CellRed[i], n)) << i;
      ASSERT_EQ(0, std::memcmp(extended.Grid.CellZ[i], doubled.Grid.CellZ[i], n)) << i;
    }
    EXPECT_EQ(0, std::memcmp(&extended.Animation, &doubled.Animation, sizeof(AnimationState)));
  }
}

#endif

}  // namespace
}  // namespace velorin
