/*
 * Writes the values of a surface grid as CSV text. WriteCellDump formats each line in a stack
 * buffer and sends it to an open stream; WriteCellDumpFile runs it inside WriteFileAtomically with
 * a large stream buffer, so the many short writes are gathered.
 */
#include "platform/headless/cell_dump.h"

#include "platform/headless/file_output.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace velorin {

const char kCellDumpHeader[] = "row,col,x,y,jitter,pattern_a,pattern_b,pattern_c,red,green,blue,z";

namespace {

// glibc and MinGW's own stdio (__USE_MINGW_ANSI_STDIO) both print long
// double exactly; the system C library of Windows would not.
int PrintExt(char* buf, std::size_t size, ext value) {
  // The L modifier demands a long double argument, hence the cast whatever type ext is.
  return std::snprintf(buf, size, "%.21Lg", static_cast<long double>(value));
}

}  // namespace

std::string FormatExt(ext value) {
  char buf[64];
  PrintExt(buf, sizeof buf, value);
  return buf;
}

void WriteCellDump(const SurfaceState& s, std::FILE* out) {
  std::fputs(kCellDumpHeader, out);
  std::fputc('\n', out);
  const SurfaceGrid& g = s.Grid;
  const std::int32_t rows = s.LastRow();
  const std::int32_t cols = s.LastCol();
  char line[1024];
  // LastRow and LastCol are indices, not counts, so both bounds are inclusive: last row 2 and last
  // column 3 give 12 lines.
  for (std::int32_t i = 0; i <= rows; ++i) {
    for (std::int32_t j = 0; j <= cols; ++j) {
      const ext values[] = {g.CellX[i][j],    g.CellY[i][j],     g.CellJitter[i][j],
                            g.PatternA[i][j], g.PatternB[i][j],  g.PatternC[i][j],
                            g.CellRed[i][j],  g.CellGreen[i][j], g.CellBlue[i][j],
                            g.CellZ[i][j]};
      int n = std::snprintf(line, sizeof line, "%d,%d", static_cast<int>(i), static_cast<int>(j));
      for (ext v : values) {
        // The comma replaces the terminating null of the text so far, and PrintExt then writes a
        // new one after the value.
        line[n++] = ',';
        n += PrintExt(line + n, sizeof line - static_cast<std::size_t>(n), v);
      }
      // This overwrites the last null, so the line goes out by its length n, not as a string.
      line[n++] = '\n';
      std::fwrite(line, 1, static_cast<std::size_t>(n), out);
    }
  }
}

bool WriteCellDumpFile(const SurfaceState& s, const std::string& path, std::string& error) {
  return WriteFileAtomically(
      path,
      [&s](std::FILE* f, std::string& reason) {
        std::vector<char> buffer(1 << 20);
        std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
        WriteCellDump(s, f);
        // Flush while the buffer still exists.
        if (std::fflush(f) == 0 && !std::ferror(f)) return true;
        reason = std::strerror(errno);
        return false;
      },
      error);
}

}  // namespace velorin
