// An OpenGL context without a display: EGL on Mesa's surfaceless platform,
// drawing into a pbuffer. Linux only.
#pragma once

#include <string>
#include <vector>

namespace velorin {

class OffscreenContext {
 public:
  OffscreenContext() = default;
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // A compatibility-profile context on a width x height pbuffer with 8 bits
  // per colour channel and, like the saver's pixel format, no depth or
  // stencil buffer; made current on the calling thread. False, with a
  // one-line reason, when any step fails.
  bool Create(int width, int height, std::string& error);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The whole surface as 8-bit RGB, top row first, as a viewer sees it.
  void ReadRgb(std::vector<unsigned char>& rgb) const;

 private:
  void Destroy();

  void* display_ = nullptr;
  void* surface_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace velorin
