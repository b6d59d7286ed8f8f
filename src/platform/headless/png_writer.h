// PNG output of a frame, through libpng. Linux only.
#pragma once

#include <string>

namespace velorin {

// Writes an 8-bit RGB image, rows top first, to `path`. The file appears
// under its name only once complete. The bytes depend on the pixels alone
// (no time stamp), so the same picture gives the same file.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgb,
              std::string& error);

}  // namespace velorin
