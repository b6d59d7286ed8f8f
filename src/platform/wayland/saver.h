// velorin on Wayland: full screen (--fullscreen), a desk with one
// xdg_toplevel per output, following the outputs as they come and go; or a
// desk of one ordinary resizable window. The desk and the rules of src/app
// decide; this shell reports what the compositor says. A surface is drawn
// only when its frame callback has come (a hidden surface gets none, so it
// costs nothing), at most once per 30 ms tick. Nothing here keeps an
// output on.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "app/desk.h"
#include "platform/wayland/display.h"
#include "platform/wayland/surfaces.h"
#include "platform/x11/options.h"
#include "surface/worker_pool.h"

namespace velorin {
namespace wayland {

// A connection to the compositor WAYLAND_DISPLAY names; null when none can
// be reached.
wl_display* Connect();

// Runs the saver on `display` (which it disconnects); the exit status.
int Run(const x11::Options& options, WorkerPool& pool, wl_display* display);

class Saver : public Listener {
 public:
  Saver(const x11::Options& options, WorkerPool& pool, wl_display* display)
      : opt_(options),
        pool_(pool),
        fullScreen_(options.target == x11::Target::FullScreen),
        display_(display),
        surfaces_(display_, fullScreen_) {}

  // 0 when ready to run, else the exit status.
  int Start();
  void Run();

  void OutputsChanged() override { outputsNoticed_ = true; }
  void PointerAt(wl_surface* surface, double x, double y, bool entered) override;
  void PointerLeft(wl_surface*) override {}
  void ButtonPressed() override { Input({InputKind::Button, {}}); }
  void KeyPressed() override { Input({InputKind::Key, {}}); }

 private:
  std::vector<DeskRect> Monitors() const;
  void Input(const DeskInput& input);
  bool AnythingToDraw();
  void NextFrame();
  void ReportFps(double fps);

  x11::Options opt_;
  WorkerPool& pool_;
  // Full screen listens to input and follows the outputs; the window mode
  // is a desk of one ordinary window, and does neither.
  const bool fullScreen_;
  Display display_;
  Surfaces surfaces_;
  // Declared after the surfaces: ended first, it closes its windows while
  // the surfaces are still there.
  std::unique_ptr<Desk> desk_;
  bool outputsNoticed_ = false;
  bool pointerKnown_ = false;
  bool quit_ = false;
};

}  // namespace wayland
}  // namespace velorin
