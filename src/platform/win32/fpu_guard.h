// Keeps floating-point traps masked across calls into OpenGL drivers and the
// system, which may raise FPU exceptions internally or leave the control
// words changed; restores the caller's control words (and clears any flag
// the call left raised) on the way out.
#pragma once

#include <cstdint>

namespace velorin::win32 {

class FpuTrapMask {
 public:
  FpuTrapMask() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnstcw %0" : "=m"(savedCw_));
    std::uint16_t cw = static_cast<std::uint16_t>(savedCw_ | 0x003Fu);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
#if defined(__SSE__)
    __asm__ volatile("stmxcsr %0" : "=m"(savedCsr_));
    std::uint32_t csr = savedCsr_ | 0x1F80u;
    __asm__ volatile("ldmxcsr %0" : : "m"(csr));
#endif
  }
  ~FpuTrapMask() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnclex");
    __asm__ volatile("fldcw %0" : : "m"(savedCw_));
#endif
#if defined(__SSE__)
    std::uint32_t csr = savedCsr_ & ~0x003Fu;
    __asm__ volatile("ldmxcsr %0" : : "m"(csr));
#endif
  }
  FpuTrapMask(const FpuTrapMask&) = delete;
  FpuTrapMask& operator=(const FpuTrapMask&) = delete;

 private:
  std::uint16_t savedCw_ = 0x037F;
  std::uint32_t savedCsr_ = 0x1F80;
};

}  // namespace velorin::win32
