// Shared by the GL tests: temporary folders, running velorin-render with a
// time limit, and reading PNG files back.
#pragma once

#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velorin::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "velorin-gl-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
  int status = -1;  // exit status; -1 when killed or not started
  std::string out;
  std::string err;
};

// Runs the renderer with `args`, its output captured in `scratch`. A run
// that outlives `limit` is killed and reported with status -1.
inline RunResult RunRenderer(const std::vector<std::string>& args, const TempDir& scratch,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
  const std::string outPath = scratch / "stdout.txt";
  const std::string errPath = scratch / "stderr.txt";
  std::vector<std::string> argv{VELORIN_RENDER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  RunResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
      _exit(127);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  if (pid < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.err = "killed after the time limit";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // top row first
  const unsigned char* at(int x, int yFromTop) const {
    return &rgb[(static_cast<std::size_t>(yFromTop) * width + x) * 3];
  }
};

// Decodes an 8-bit RGB PNG; false when the file is missing or not one.
inline bool ReadPng(const std::string& path, RgbImage& image) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  const bool rgb8 = img.format == PNG_FORMAT_RGB;
  img.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(img.width);
  image.height = static_cast<int>(img.height);
  image.rgb.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, image.rgb.data(), 0, nullptr)) return false;
  return rgb8;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace velorin::testing
