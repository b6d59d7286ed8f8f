// glibc's allocator tuned for Mesa's software renderer, for the Linux
// programs that draw with it.
#pragma once

#include <malloc.h>

namespace velorin {

// llvmpipe frees and fetches large blocks every frame; with glibc's default
// thresholds each comes back as a fresh mapping, and the page faults make a
// frame two to four times slower. Call once at start-up.
inline void TuneAllocator() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  mallopt(M_TOP_PAD, 256 * 1024 * 1024);
}

// The trim threshold above keeps freed heap resident, which suits the frames
// but not a desk whose monitors come and go all night: after pictures close
// or change size, their grids' memory goes back to the system here.
inline void ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace velorin
