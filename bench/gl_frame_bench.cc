// Whole frames at 1920x1080 on the offscreen context (Mesa's software
// renderer without a display): clear, the CPU side, the drawing and
// glFinish, as velorin-render does them. The straightforward path (the
// reference CPU side and one immediate-mode batch), and the saver's vertex
// chunks on one and on two threads. Prints the fastest of several frames
// for each.
#include <GL/gl.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/session.h"
#include "gl/gl_scene.h"
#include "platform/headless/offscreen_gl.h"
#include "reference/gl_frame.h"

namespace {

using namespace velorin;

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Config {
  const char* name;
  int pattern, color, effects;
};

}  // namespace

int main(int argc, char** argv) {
  // As velorin-render does: llvmpipe's large per-frame blocks would
  // otherwise each be a fresh mmap and a storm of page faults.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  mallopt(M_TOP_PAD, 256 * 1024 * 1024);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 8;
  constexpr int kWidth = 1920, kHeight = 1080;
  OffscreenContext context;
  std::string error;
  if (!context.Create(kWidth, kHeight, error)) {
    std::fprintf(stderr, "velorin_gl_bench: no offscreen OpenGL context: %s\n", error.c_str());
    return 1;
  }
  const Config configs[] = {{"defaults", 1, 3, 4}, {"heaviest", 4, 3, 1}};
  const struct {
    const char* name;
    int threads;
    bool reference;  // the straightforward path
  } paths[] = {{"straightforward", 1, true},
               {"arrays, 1 thread", 1, false},
               {"arrays, 2 threads", 2, false}};
  std::printf("%-10s %-22s %10s %8s %12s\n", "1920x1080", "path", "frame ms", "fps",
              "x straight");
  for (const Config& c : configs) {
    double straight = 0;
    for (const auto& p : paths) {
      SessionStart start;
      start.settings = DefaultSettings();
      start.settings.Algoritm = c.pattern;
      start.settings.Color = c.color;
      start.settings.Bright = c.effects;
      start.settings.Rands = false;
      start.viewWidth = kWidth;
      start.viewHeight = kHeight;
      start.seed = 1;
      WorkerPool pool(p.threads);
      SaverSession session(pool);
      session.Start(start);
      InitGL(kWidth, kHeight, 0);
      double best = 1e30;
      for (int f = 0; f < frames + 1; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (p.reference)
          RenderFrame(session.State());
        else
          RenderFrame(session);
        glFinish();
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        if (f > 0 && ms < best) best = ms;  // the first frame warms the driver up
      }
      if (p.reference) straight = best;
      std::printf("%-10s %-22s %10.1f %8.1f", c.name, p.name, best, 1000.0 / best);
      if (!p.reference) std::printf(" %11.2fx", straight / best);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
