/*
 * Turns the command line of velorin-render into a RenderOptions. Rows builds one table whose
 * callbacks check a value and store it; ParseRenderArgs looks arguments up in it and RenderUsage
 * prints it, so an option added there is both accepted and listed. The value helpers return a
 * Fault rather than a message, and Refusal puts it into words from the row. Parsing fills a local
 * object and stops at the first fault, so the caller's options change only when the result is
 * ParseStatus::Run.
 */
#include "platform/headless/render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/options_table.h"
#include "surface/grid.h"

namespace velorin {

namespace {

// Bounds for the explicit animation state. They hold every value a running
// saver can reach (phases stay within one step of 0..2pi, rates below
// 0.0022, each wave a sum of at most two sines), with room to spare, and
// keep pattern 21's and 22's first denominator (1 - 1/3 + PhaseC/12) above
// one half.
constexpr ext kPhaseMin = -1.0_x;
// At the lower bound the denominator is 1 - 1/3 - 1/12 = 7/12, still above one half; the upper
// bound clears 2pi, about 6.28, by more than one.
constexpr ext kPhaseMax = 8.0_x;
constexpr ext kRateLimit = 0.1_x;
constexpr ext kWaveLimit = 2.0_x;

// Also caps --viewport-bottom, so an image has at most 8192 + 8192 = 16384 rows.
constexpr std::int32_t kMaxPicture = 8192;
constexpr std::int32_t kMaxFrames = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A finite decimal number such as 0.5, -3, 1e-3. Parsed at extended
// precision, so 0.1 is the extended value nearest to 0.1.
bool ParseReal(const std::string& text, ext& value) {
  if (text.empty()) return false;
  const char c0 = text[0];
  // strtold would skip leading blanks; checking the first character refuses them.
  if (!(IsDigit(c0) || c0 == '-' || c0 == '+' || c0 == '.')) return false;
  for (char c : text)  // no hex floats, inf or nan
    if (!(IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  // strtold sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  value = std::strtold(text.c_str(), &end);
  // The character filter lets through text such as "1-2"; strtold stops after the 1, and the end
  // check refuses it. "1e5000" is refused for its range.
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Empty parts are kept, so callers can count separators by the size: "1,,2" gives three parts, and
// an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// "AxB" with both parts whole numbers in their ranges.
Fault Pair(const std::string& value, std::int64_t loA, std::int64_t hiA, std::int64_t loB,
           std::int64_t hiB, std::int32_t& a, std::int32_t& b) {
  const std::vector<std::string> parts = Split(value, 'x');
  if (parts.size() != 2) return Fault::Malformed;
  std::int64_t va = 0, vb = 0;
  if (!ParseInteger(parts[0], va) || !ParseInteger(parts[1], vb)) return Fault::Malformed;
  // Compared as 64-bit values, before the casts, so a large number is refused rather than wrapped
  // into range. Both outputs stay untouched unless both numbers pass.
  if (va < loA || va > hiA || vb < loB || vb > hiB) return Fault::OutOfRange;
  a = static_cast<std::int32_t>(va);
  b = static_cast<std::int32_t>(vb);
  return Fault::None;
}

// `count` numbers separated by commas, each in [lo, hi].
Fault Reals(const std::string& value, std::size_t count, ext lo, ext hi, ext* out) {
  const std::vector<std::string> parts = Split(value, ',');
  if (parts.size() != count) return Fault::Malformed;
  // Room for four numbers, so count must not exceed 4; the callers ask for 2, 3 or 4.
  ext parsed[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    if (!ParseReal(parts[i], parsed[i])) return Fault::Malformed;
    if (parsed[i] < lo || parsed[i] > hi) return Fault::OutOfRange;
  }
  // Copied only once all have passed, so a fault in the last number does not leave out half
  // changed.
  for (std::size_t i = 0; i < count; ++i) out[i] = parsed[i];
  return Fault::None;
}

// Marks an explicit state as given once its values are taken.
Fault Given(Fault fault, bool& has) {
  // A fault leaves the flag as it was. The value itself is already stored, since the parsing call
  // is evaluated as this function's argument.
  if (fault == Fault::None) has = true;
  return fault;
}

// ParseRenderArgs reads an empty path as "this output is not wanted", so an empty value is refused
// here instead of silently dropping the output.
Fault PathInto(const std::string& value, std::string& field) {
  if (value.empty()) return Fault::Empty;
  field = value;
  return Fault::None;
}

// The options, their order in --help, and where each one's value goes.
OptionTable Rows(RenderOptions& o, bool& help, bool& version) {
  // The callbacks below hold references into o, so it must outlive the table.
  OptionTable rows;
  // Rands is not an option here: the tool draws the pattern it is given.
  rows.push_back(
      TextRow("Settings (defaults as on a first run; --detail sizes the grid for --size):"));
  AddSettingRows(rows, o.Settings, false);
  rows.push_back(TextRow(""));

  rows.push_back(TextRow("Picture and grid:"));
  rows.push_back(ValueRow(
      "size", "WxH",
      "picture size in pixels, 1..8192 each (default 640x480);\n"
      "the grid is sized from it as the full-screen saver does",
      "WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kMaxPicture),
      [&o](const std::string& v) {
        return Pair(v, 1, kMaxPicture, 1, kMaxPicture, o.ViewWidth, o.ViewHeight);
      }));
  rows.push_back(ValueRow(
      "grid", "ROWSxCOLS",
      "the grid's last row (1..600) and last column (1..960),\n"
      "in place of the size rule",
      "ROWSxCOLS, the last row from 1 to " + std::to_string(kMaxGridRows) +
          " and the last column from 1 to " + std::to_string(kMaxGridCols),
      [&o](const std::string& v) {
        // Rows come first, whereas --size starts with the width: 600x960 means last row 600 and
        // last column 960.
        return Given(Pair(v, 1, kMaxGridRows, 1, kMaxGridCols, o.GridRows, o.GridCols),
                     o.HasGrid);
      }));
  // The image is ViewHeight + ViewportBottom rows high: 480 with 20 gives 500.
  rows.push_back(IntegerRow("viewport-bottom", "N",
                            "lower edge of the picture, in pixels above the image's\n"
                            "bottom; the image grows by N rows (default 0)",
                            0, kMaxPicture, o.ViewportBottom));
  rows.push_back(ValueRow("clear", "r,g,b,a", "clear colour, each 0..1 (default 0,0,0,0)",
                          "four numbers r,g,b,a from 0 to 1", [&o](const std::string& v) {
                            // The numbers are checked at extended precision and narrowed to float
                            // only after all four have passed.
                            ext parsed[4] = {0, 0, 0, 0};
                            const Fault fault = Reals(v, 4, 0, 1, parsed);
                            if (fault != Fault::None) return fault;
                            for (int i = 0; i < 4; ++i) o.Clear[i] = static_cast<float>(parsed[i]);
                            return Fault::None;
                          }));
  rows.push_back(TextRow(""));

  rows.push_back(TextRow("Animation:"));
  rows.push_back(ValueRow("seed", "N",
                          "seed of the random source, 0..2^64-1 (default: the clock)",
                          "an integer from 0 to 18446744073709551615",
                          [&o](const std::string& v) {
                            // No range check of its own: whatever ParseUnsigned turns down counts
                            // as malformed. HasSeed, not a special seed value, tells main to leave
                            // the clock alone, so 0 is a seed like another.
                            return Given(ParseUnsigned(v, o.Seed) ? Fault::None : Fault::Malformed,
                                         o.HasSeed);
                          }));
  // Zero is allowed: no frame is prepared, and a dump then holds the state as the session's start
  // left it.
  rows.push_back(
      IntegerRow("frames", "F", "frames to render, 0..1000000 (default 1)", 0, kMaxFrames, o.Frames));
  rows.push_back(ValueRow("waves", "wa,wb", "WaveA and WaveB before generation, each -2..2",
                          "two numbers wa,wb from -2 to 2", [&o](const std::string& v) {
                            return Given(Reals(v, 2, -kWaveLimit, kWaveLimit, o.Waves), o.HasWaves);
                          }));
  rows.push_back(ValueRow(
      "phases", "a,b,c", "PhaseA, PhaseB, PhaseC in place of the drawn ones, -1..8",
      "three numbers a,b,c from -1 to 8", [&o](const std::string& v) {
        return Given(Reals(v, 3, kPhaseMin, kPhaseMax, o.Phases), o.HasPhases);
      }));
  rows.push_back(ValueRow(
      "rates", "ra,rb,rc",
      "RateA, RateB, RateC in place of the drawn ones, -0.1..0.1\n"
      "(phases and rates are set after the animation draw and\n"
      "before the pattern pass)",
      "three numbers ra,rb,rc from -0.1 to 0.1", [&o](const std::string& v) {
        return Given(Reals(v, 3, -kRateLimit, kRateLimit, o.Rates), o.HasRates);
      }));
  rows.push_back(TextRow(""));

  rows.push_back(TextRow("Output (at least one):"));
  rows.push_back(ValueRow("out", "DIR",
                          "write frame-0001.png, frame-0002.png, ... into DIR\n"
                          "(created if missing), top row first",
                          "a path", [&o](const std::string& v) { return PathInto(v, o.OutDir); }));
  rows.push_back(ValueRow("dump", "FILE.csv",
                          "after the last frame, write every grid point:\n"
                          "row,col,x,y,jitter,pattern_a,pattern_b,pattern_c,\n"
                          "red,green,blue,z with 21 significant digits",
                          "a path", [&o](const std::string& v) { return PathInto(v, o.DumpPath); }));
  rows.push_back(TextRow(""));

  rows.push_back(TextRow("Speed:"));
  rows.push_back(ThreadsRow(o.Threads));
  rows.push_back(TextRow(""));
  rows.push_back(HelpRow(help));
  rows.push_back(VersionRow(version));
  return rows;
}

// Words a fault for the user, with the dashes already in name: "--size must be WIDTHxHEIGHT in
// pixels, each from 1 to 8192 (got '640')". Malformed and out-of-range values share this form, as
// the wanted range answers both; only an empty value reads "needs".
std::string Refusal(const OptionRow& row, const std::string& name, const std::string& value,
                    Fault fault) {
  if (fault == Fault::Empty) return name + " needs " + row.wants;
  const std::string wants = row.isInteger ? "an integer from " + std::to_string(row.low) +
                                                " to " + std::to_string(row.high)
                                          : row.wants;
  return name + " must be " + wants + " (got " + Quoted(value) + ")";
}

}  // namespace

// Takes the arguments from left to right. --help or --version ends the parsing at once, so what
// follows is not checked, but a fault before it is still reported.
ParseStatus ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& options,
                            std::string& error) {
  RenderOptions o;
  bool help = false, version = false;
  const OptionTable rows = Rows(o, help, version);
  auto fail = [&error](std::string message) {
    error = std::move(message);
    return ParseStatus::Error;
  };
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // One dash only for a short name (-h); every other option has two.
    const OptionRow* shortRow =
        arg.size() == 2 && arg[0] == '-' ? FindShortOption(rows, arg[1]) : nullptr;
    if (shortRow == nullptr && (arg.size() < 3 || arg[0] != '-' || arg[1] != '-')) {
      return fail("unexpected argument " + Quoted(arg) + " (see --help)");
    }
    // A short option is replaced by its long form, so the lookup and the messages below deal with
    // one spelling.
    std::string name = shortRow != nullptr ? "--" + shortRow->name : arg;
    std::string value;
    // From "--frames=5" this leaves "--frames" in name and "5" in value.
    const bool hasInlineValue = SplitInlineValue(name, value);
    const OptionRow* row = FindOption(rows, name.substr(2));
    // A switch written with a value is no option this tool knows.
    if (row == nullptr || (row->IsSwitch() && hasInlineValue)) {
      return fail("unknown option " + Quoted(name) + " (see --help)");
    }
    if (!row->IsSwitch() && !hasInlineValue) {
      if (k + 1 >= args.size()) return fail(name + " needs a value (see --help)");
      // The next argument is taken whatever it starts with, so that "--waves -1,0.5" works;
      // advancing k keeps it from being read as an option.
      value = args[++k];
    }
    // For a switch the value is empty, and take sets help or version, which are tested below.
    const Fault fault = row->take(value);
    if (fault != Fault::None) return fail(Refusal(*row, name, value, fault));
    if (help) return ParseStatus::Help;
    if (version) return ParseStatus::Version;
  }
  // Checked after the loop, so --help and --version work without an output.
  if (o.OutDir.empty() && o.DumpPath.empty()) {
    return fail("nothing to write: give --out DIR for PNG frames and/or --dump FILE.csv");
  }
  options = o;
  return ParseStatus::Run;
}

std::string RenderUsage() {
  // The rows need somewhere to point, although nothing is parsed here; scratch and the flags only
  // serve to build the table.
  RenderOptions scratch;
  bool help = false, version = false;
  return "Usage: velorin-render [options] --out DIR | --dump FILE.csv\n"
         "Renders the Velorin screen saver without a display.\n"
         "\n" +
         UsageLines(Rows(scratch, help, version), 24) +
         "\n"
         "Options also take the form --name=value. Exit status: 0 done, 1 the picture or\n"
         "a file could not be made, 2 bad arguments (nothing is written).\n";
}

}  // namespace velorin
