#include "platform/headless/render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "settings/settings_table.h"
#include "surface/grid.h"

namespace velorin {

namespace {

// Bounds for the explicit animation state. They hold every value a running
// saver can reach (phases stay within one step of 0..2pi, rates below
// 0.0022, each wave a sum of at most two sines), with room to spare, and
// keep pattern 21's and 22's first denominator (1 - 1/3 + PhaseC/12) above
// one half.
constexpr ext kPhaseMin = -1.0L;
constexpr ext kPhaseMax = 8.0L;
constexpr ext kRateLimit = 0.1L;
constexpr ext kWaveLimit = 2.0L;

constexpr std::int32_t kMaxPicture = 8192;
constexpr std::int32_t kMaxFrames = 1000000;
constexpr std::int32_t kMaxThreads = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer: an optional minus sign and digits, nothing else.
bool ParseInt(const std::string& text, std::int64_t& value) {
  std::size_t k = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (k == text.size()) return false;
  for (std::size_t i = k; i < text.size(); ++i)
    if (!IsDigit(text[i])) return false;
  if (text.size() - k > 12) return false;  // far beyond every range below
  errno = 0;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return errno == 0;
}

bool ParseUnsigned64(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

// A finite decimal number such as 0.5, -3, 1e-3. Parsed at extended
// precision, so 0.1 is the extended value nearest to 0.1.
bool ParseReal(const std::string& text, ext& value) {
  if (text.empty()) return false;
  const char c0 = text[0];
  if (!(IsDigit(c0) || c0 == '-' || c0 == '+' || c0 == '.')) return false;
  for (char c : text)  // no hex floats, inf or nan
    if (!(IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtold(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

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

class Parser {
 public:
  Parser(RenderOptions& o, std::string& error) : o_(o), error_(error) {}

  bool Option(const std::string& name, const std::string& value) {
    if (const SettingSpec* entry = NumberSetting(name))
      return IntIn(name, value, entry->low, entry->high, o_.Settings.*(entry->number));
    if (name == "--frames") return IntIn(name, value, 0, kMaxFrames, o_.Frames);
    if (name == "--viewport-bottom")
      return IntIn(name, value, 0, kMaxPicture, o_.ViewportBottom);
    if (name == "--size") return Size(name, value);
    if (name == "--grid") return Grid(name, value);
    if (name == "--seed") {
      if (ParseUnsigned64(value, o_.Seed)) return o_.HasSeed = true;
      return Fail(name + " must be an integer from 0 to 18446744073709551615 (got " +
                  Quoted(value) + ")");
    }
    if (name == "--phases")
      return o_.HasPhases = Reals(name, value, 3, kPhaseMin, kPhaseMax, o_.Phases,
                                  "three numbers a,b,c from -1 to 8");
    if (name == "--rates")
      return o_.HasRates = Reals(name, value, 3, -kRateLimit, kRateLimit, o_.Rates,
                                 "three numbers ra,rb,rc from -0.1 to 0.1");
    if (name == "--waves")
      return o_.HasWaves = Reals(name, value, 2, -kWaveLimit, kWaveLimit, o_.Waves,
                                 "two numbers wa,wb from -2 to 2");
    if (name == "--clear") return ClearColour(name, value);
    if (name == "--threads") return IntIn(name, value, 0, kMaxThreads, o_.Threads);
    if (name == "--out") return Path(name, value, o_.OutDir);
    if (name == "--dump") return Path(name, value, o_.DumpPath);
    return Fail("unknown option " + Quoted(name) + " (see --help)");
  }

  // The settings the tool takes: every numeric one. Rands is not an
  // option here: the tool draws the pattern it is given.
  static const SettingSpec* NumberSetting(const std::string& name) {
    if (name.compare(0, 2, "--") != 0) return nullptr;
    const SettingSpec* entry = FindSettingByOption(name.substr(2));
    return entry != nullptr && !entry->IsFlag() ? entry : nullptr;
  }

  static bool TakesValue(const std::string& name) {
    static const char* const kNames[] = {"--size",   "--grid",  "--seed",  "--frames",
                                         "--phases", "--rates", "--waves", "--out",
                                         "--dump",   "--viewport-bottom", "--clear", "--threads"};
    if (NumberSetting(name) != nullptr) return true;
    for (const char* n : kNames)
      if (name == n) return true;
    return false;
  }

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

 private:
  bool IntIn(const std::string& name, const std::string& value, std::int64_t lo,
             std::int64_t hi, std::int32_t& field) {
    std::int64_t v = 0;
    if (!ParseInt(value, v) || v < lo || v > hi)
      return Fail(name + " must be an integer from " + std::to_string(lo) + " to " +
                  std::to_string(hi) + " (got " + Quoted(value) + ")");
    field = static_cast<std::int32_t>(v);
    return true;
  }

  // "AxB" with both parts decimal integers in their ranges.
  bool Pair(const std::string& value, std::int64_t loA, std::int64_t hiA, std::int64_t loB,
            std::int64_t hiB, std::int32_t& a, std::int32_t& b) {
    const std::vector<std::string> parts = Split(value, 'x');
    if (parts.size() != 2) return false;
    std::int64_t va = 0, vb = 0;
    if (!ParseInt(parts[0], va) || !ParseInt(parts[1], vb)) return false;
    if (va < loA || va > hiA || vb < loB || vb > hiB) return false;
    a = static_cast<std::int32_t>(va);
    b = static_cast<std::int32_t>(vb);
    return true;
  }

  bool Size(const std::string& name, const std::string& value) {
    if (Pair(value, 1, kMaxPicture, 1, kMaxPicture, o_.ViewWidth, o_.ViewHeight)) return true;
    return Fail(name + " must be WIDTHxHEIGHT in pixels, each from 1 to " +
                std::to_string(kMaxPicture) + " (got " + Quoted(value) + ")");
  }

  bool Grid(const std::string& name, const std::string& value) {
    if (Pair(value, 1, kMaxGridRows, 1, kMaxGridCols, o_.GridRows, o_.GridCols))
      return o_.HasGrid = true;
    return Fail(name + " must be ROWSxCOLS, the last row from 1 to " +
                std::to_string(kMaxGridRows) + " and the last column from 1 to " +
                std::to_string(kMaxGridCols) + " (got " + Quoted(value) + ")");
  }

  bool Reals(const std::string& name, const std::string& value, std::size_t count, ext lo,
             ext hi, ext* out, const char* what) {
    const std::vector<std::string> parts = Split(value, ',');
    ext parsed[3] = {0, 0, 0};
    bool ok = parts.size() == count;
    for (std::size_t i = 0; ok && i < count; ++i)
      ok = ParseReal(parts[i], parsed[i]) && parsed[i] >= lo && parsed[i] <= hi;
    if (!ok) return Fail(name + " must be " + what + " (got " + Quoted(value) + ")");
    for (std::size_t i = 0; i < count; ++i) out[i] = parsed[i];
    return true;
  }

  bool ClearColour(const std::string& name, const std::string& value) {
    const std::vector<std::string> parts = Split(value, ',');
    float parsed[4] = {0, 0, 0, 0};
    bool ok = parts.size() == 4;
    for (std::size_t i = 0; ok && i < 4; ++i) {
      ext v = 0;
      ok = ParseReal(parts[i], v) && v >= 0 && v <= 1;
      parsed[i] = static_cast<float>(v);
    }
    if (!ok)
      return Fail(name + " must be four numbers r,g,b,a from 0 to 1 (got " + Quoted(value) + ")");
    for (int i = 0; i < 4; ++i) o_.Clear[i] = parsed[i];
    return true;
  }

  bool Path(const std::string& name, const std::string& value, std::string& field) {
    if (value.empty()) return Fail(name + " needs a path");
    field = value;
    return true;
  }

  RenderOptions& o_;
  std::string& error_;
};

}  // namespace

ParseStatus ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& options,
                            std::string& error) {
  RenderOptions o;
  Parser parser(o, error);
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--help" || arg == "-h") return ParseStatus::Help;
    if (arg.size() < 3 || arg[0] != '-' || arg[1] != '-') {
      parser.Fail("unexpected argument " + Quoted(arg) + " (see --help)");
      return ParseStatus::Error;
    }
    std::string name = arg;
    std::string value;
    const std::size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (Parser::TakesValue(name)) {
      if (k + 1 >= args.size()) {
        parser.Fail(name + " needs a value (see --help)");
        return ParseStatus::Error;
      }
      value = args[++k];
    }
    if (!parser.Option(name, value)) return ParseStatus::Error;
  }
  if (o.OutDir.empty() && o.DumpPath.empty()) {
    parser.Fail("nothing to write: give --out DIR for PNG frames and/or --dump FILE.csv");
    return ParseStatus::Error;
  }
  options = o;
  return ParseStatus::Run;
}

std::string RenderUsage() {
  std::string settings;
  for (const SettingSpec& entry : kSettingsTable) {
    if (entry.IsFlag()) continue;
    char line[128];
    std::snprintf(line, sizeof line, "  --%-19s %s, %d..%d (default %d)\n",
                  (std::string(entry.option) + " N").c_str(), entry.help, entry.low, entry.high,
                  entry.defaultValue);
    settings += line;
  }
  return
      "Usage: velorin-render [options] --out DIR | --dump FILE.csv\n"
      "Renders the Velorin screen saver without a display.\n"
      "\n"
      "Settings (defaults as on a first run; --detail sizes the grid for --size):\n" +
      settings +
      "\n"
      "Picture and grid:\n"
      "  --size WxH            picture size in pixels, 1..8192 each (default 640x480);\n"
      "                        the grid is sized from it as the full-screen saver does\n"
      "  --grid ROWSxCOLS      the grid's last row (1..600) and last column (1..960),\n"
      "                        in place of the size rule\n"
      "  --viewport-bottom N   lower edge of the picture, in pixels above the image's\n"
      "                        bottom; the image grows by N rows (default 0)\n"
      "  --clear r,g,b,a       clear colour, each 0..1 (default 0,0,0,0)\n"
      "\n"
      "Animation:\n"
      "  --seed N              seed of the random source, 0..2^64-1 (default: the clock)\n"
      "  --frames F            frames to render, 0..1000000 (default 1)\n"
      "  --waves wa,wb         WaveA and WaveB before generation, each -2..2\n"
      "  --phases a,b,c        PhaseA, PhaseB, PhaseC in place of the drawn ones, -1..8\n"
      "  --rates ra,rb,rc      RateA, RateB, RateC in place of the drawn ones, -0.1..0.1\n"
      "                        (phases and rates are set after the animation draw and\n"
      "                        before the pattern pass)\n"
      "\n"
      "Output (at least one):\n"
      "  --out DIR             write frame-0001.png, frame-0002.png, ... into DIR\n"
      "                        (created if missing), top row first\n"
      "  --dump FILE.csv       after the last frame, write every grid point:\n"
      "                        row,col,x,y,jitter,pattern_a,pattern_b,pattern_c,\n"
      "                        red,green,blue,z with 21 significant digits\n"
      "\n"
      "Speed:\n"
      "  --threads N           threads for generation and frames, 0..64 (default 0:\n"
      "                        every hardware thread); the numbers do not change\n"
      "\n"
      "  --help                show this text\n"
      "\n"
      "Options also take the form --name=value. Exit status: 0 done, 1 the picture or\n"
      "a file could not be made, 2 bad arguments (nothing is written).\n";
}

}  // namespace velorin
