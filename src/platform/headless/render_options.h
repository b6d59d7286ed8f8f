// The command line of velorin-render: what to draw and where to write it.
// Portable: the Windows build parses the same options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/saver_settings.h"
#include "surface/numeric.h"

namespace velorin {

struct RenderOptions {
  // Speed, Bright (--effects), Algoritm (--fractal), Detail, Color. Rands is
  // not used: the tool draws the pattern it is given.
  SaverSettings Settings = DefaultSettings();

  // The picture: its size in pixels. The grid follows the saver window's
  // sizing rule unless --grid gives it.
  std::int32_t ViewWidth = 640;
  std::int32_t ViewHeight = 480;
  bool HasGrid = false;
  std::int32_t GridRows = 0;  // index of the last row
  std::int32_t GridCols = 0;  // index of the last column

  bool HasSeed = false;
  std::uint64_t Seed = 0;
  std::int32_t Frames = 1;

  bool HasPhases = false;
  ext Phases[3] = {0, 0, 0};  // PhaseA, PhaseB, PhaseC
  bool HasRates = false;
  ext Rates[3] = {0, 0, 0};  // RateA, RateB, RateC
  bool HasWaves = false;
  ext Waves[2] = {0, 0};  // WaveA, WaveB

  // Threads for generation and frames (--threads), 0 for every hardware
  // thread.
  std::int32_t Threads = 0;

  std::string OutDir;    // empty: no PNG frames
  std::string DumpPath;  // empty: no cell dump
  std::int32_t ViewportBottom = 0;
  float Clear[4] = {0, 0, 0, 0};
};

enum class ParseStatus { Run, Help, Version, Error };

// Reads the arguments after the program name. On Error, `error` holds one
// line (without the program name or a newline) saying what is wrong.
ParseStatus ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& options,
                            std::string& error);

// The text of --help.
std::string RenderUsage();

}  // namespace velorin
