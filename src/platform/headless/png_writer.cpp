/*
 * Encodes an RGB picture as PNG with libpng and writes it through WriteFileAtomically, so a failed
 * encoding leaves no file under the final name.
 */
#include "platform/headless/png_writer.h"

#include "platform/headless/file_output.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace velorin {

namespace {

// libpng reports errors by longjmp; keep everything that needs cleaning up
// outside the jumping function.
bool Encode(std::FILE* f, int width, int height, const unsigned char* rgb) {
  // With null handlers libpng uses its own, which print the message to stderr and jump to the
  // setjmp point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Built before setjmp, so a jump back does not skip its destructor.
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  // libpng takes non-const row pointers, hence the cast. Rows are 3 * width bytes apart: at width
  // 640, row 1 starts at byte 1920.
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3);
  // Errors in the libpng calls below return here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Frames come by the hundred; fast compression costs little in size.
  png_set_compression_level(png, 1);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const unsigned char* rgb,
              std::string& error) {
  return WriteFileAtomically(
      path,
      [&](std::FILE* f, std::string& reason) {
        if (Encode(f, width, height, rgb)) return true;
        reason = "PNG encoding failed";
        return false;
      },
      error);
}

}  // namespace velorin
