// velorin-render: draws the saver without a display. PNG frames through an
// offscreen OpenGL context (Linux), and a dump of every grid point's values
// (every build, Windows included: it needs no GL).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/cell_dump.h"
#include "platform/headless/render_options.h"
#include "platform/headless/surface_setup.h"
#include "app/session.h"
#include "app/shell_rules.h"

#if VELORIN_HAVE_OFFSCREEN
#include <GL/gl.h>

#include <filesystem>

#include "platform/headless/offscreen_gl.h"
#include "platform/headless/png_writer.h"
#include "platform/posix/tune_allocator.h"
#include "gl/gl_scene.h"
#endif

namespace velorin {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void Complain(const std::string& message) {
  std::fprintf(stderr, "velorin-render: %s\n", message.c_str());
}

#if VELORIN_HAVE_OFFSCREEN

std::string FramePath(const std::string& dir, std::int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04d.png", static_cast<int>(frame));
  return (std::filesystem::path(dir) / name).string();
}

// Draws the frames on an offscreen context the size of the image: the
// picture above a strip of ViewportBottom rows.
int RenderToPng(const RenderOptions& o, SaverSession& session) {
  std::error_code ec;
  std::filesystem::create_directories(o.OutDir, ec);
  if (ec) {
    Complain("cannot create '" + o.OutDir + "': " + ec.message());
    return kExitFailure;
  }
  const int width = o.ViewWidth;
  const int height = o.ViewHeight + o.ViewportBottom;
  OffscreenContext context;
  std::string error;
  if (!context.Create(width, height, error)) {
    Complain("no offscreen OpenGL context: " + error);
    return kExitFailure;
  }
  InitGL(o.ViewWidth, o.ViewHeight, o.ViewportBottom);
  glClearColor(o.Clear[0], o.Clear[1], o.Clear[2], o.Clear[3]);
  std::vector<unsigned char> rgb;
  for (std::int32_t f = 1; f <= o.Frames; ++f) {
    DrawFrame(session);
    context.ReadRgb(rgb);
    if (!WritePng(FramePath(o.OutDir, f), width, height, rgb.data(), error)) {
      Complain(error);
      return kExitFailure;
    }
  }
  return 0;
}

#endif

int Run(int argc, char** argv) {
#if VELORIN_HAVE_OFFSCREEN
  TuneAllocator();
#endif
  RenderOptions o;
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  switch (ParseRenderArgs(args, o, error)) {
    case ParseStatus::Help:
      std::fputs(RenderUsage().c_str(), stdout);
      return 0;
    case ParseStatus::Version:
      std::printf("velorin-render %s\n", VELORIN_VERSION);
      return 0;
    case ParseStatus::Error:
      Complain(error);
      return kExitUsage;
    case ParseStatus::Run:
      break;
  }
#if !VELORIN_HAVE_OFFSCREEN
  if (!o.OutDir.empty()) {
    Complain("--out is not available in this build (it has no offscreen OpenGL); use --dump");
    return kExitUsage;
  }
#endif

  // The process's worker threads; the session borrows them.
  WorkerPool pool(PoolThreads(o.Threads));
  SaverSession session(pool);
  session.Start(RenderStart(o, o.HasSeed ? o.Seed : ClockSeed()));

#if VELORIN_HAVE_OFFSCREEN
  if (!o.OutDir.empty()) {
    const int status = RenderToPng(o, session);
    if (status != 0) return status;
  } else
#endif
  {
    // Only the dump is wanted: the CPU side of each frame gives the same
    // values as a drawn one, without a GL context.
    for (std::int32_t f = 0; f < o.Frames; ++f) session.PrepareFrame();
  }

  if (!o.DumpPath.empty() && !WriteCellDumpFile(session.State(), o.DumpPath, error)) {
    Complain(error);
    return kExitFailure;
  }
  return 0;
}

}  // namespace
}  // namespace velorin

int main(int argc, char** argv) { return velorin::Run(argc, argv); }
