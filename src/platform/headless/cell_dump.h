// The cell dump: every grid point's values as CSV, 21 significant digits,
// the same text on every platform for the same values.
#pragma once

#include <cstdio>
#include <string>

#include "surface/numeric.h"
#include "surface/state.h"

namespace velorin {

extern const char kCellDumpHeader[];

// 21 significant digits, enough to tell every extended value apart.
std::string FormatExt(ext value);

// The header, then one line per grid point, rows then columns, each line
// ended by '\n' alone.
void WriteCellDump(const SurfaceState& s, std::FILE* out);

// Writes the dump next to `path` and moves it into place, so a failed run
// leaves no partial file. False, with a one-line reason, on failure.
bool WriteCellDumpFile(const SurfaceState& s, const std::string& path, std::string& error);

}  // namespace velorin
