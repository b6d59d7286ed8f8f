#include "platform/wayland/saver.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/shell_rules.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace wayland {

using x11::g_signalled;
using x11::g_wakePipe;
using x11::MsToNs;
using x11::NowMs;
using x11::NowNs;

namespace {
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
}  // namespace

wl_display* Connect() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return nullptr;
  return wl_display_connect(nullptr);
}

int Run(const x11::Options& options, WorkerPool& pool, wl_display* display) {
  int status = 0;
  {
    Saver saver(options, pool, display);
    status = saver.Start();
    if (status == 0) saver.Run();
  }
  wl_display_disconnect(display);
  return status;
}

// The outputs as the desk takes them, in the global logical space.
std::vector<DeskRect> Saver::Monitors() const {
  const std::vector<DeskRect> rects = display_.Rects();
  if (rects.empty()) return rects;
  int left = rects[0].x, top = rects[0].y, right = left, bottom = top;
  for (const DeskRect& r : rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  return ChooseMonitors(rects, {left, top, right - left, bottom - top, false});
}

int Saver::Start() {
  if (!display_.Connect(this) || !surfaces_.InitEgl()) return 1;
  // The window mode: one window, asking for its default size.
  std::vector<DeskRect> monitors = {{0, 0, kWindowWidth, kWindowHeight, true}};
  if (fullScreen_) {
    monitors = Monitors();
    if (!display_.placesOutputs()) {
      // Without the outputs' places the desk cannot tell a jump from a
      // glide or place one picture per output: say what is missing.
      std::fprintf(stderr, "velorin: the Wayland compositor offers no zxdg_output_manager_v1 (xdg-output)\n");
      return 1;
    }
    if (monitors.empty()) {
      std::fprintf(stderr, "velorin: the Wayland compositor reports no outputs\n");
      return 1;
    }
    display_.SetHidePointer(true);
  }
  desk_ = std::make_unique<Desk>(pool_, surfaces_);
  if (!desk_->Start(opt_.settings, ClockSeed(), monitors)) {
    std::fprintf(stderr, fullScreen_ ? "velorin: cannot open a full-screen surface\n"
                                     : "velorin: cannot open a window\n");
    return 1;
  }
  outputsNoticed_ = false;
  wl_display_flush(display_.display());
  return 0;
}

void Saver::PointerAt(wl_surface* surface, double x, double y, bool) {
  const Toplevel* t = surfaces_.Find(surface);
  if (!fullScreen_ || !t) return;
  // Surface-local logical positions plus the output's place: one global
  // space across every output, entering and leaving.
  const DeskPoint at =
      surfaces_.PointerAt(t, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  if (!pointerKnown_) {
    // A client hears of the pointer only once it comes over its surfaces.
    pointerKnown_ = true;
    desk_->CursorFirstSeen(at);
    return;
  }
  Input({InputKind::Pointer, at});
}

void Saver::Input(const DeskInput& input) {
  if (!fullScreen_ || quit_) return;
  if (desk_->InputEnds(input, [this] { return Monitors(); }, NowMs())) quit_ = true;
}

bool Saver::AnythingToDraw() {
  return desk_->AnythingToDraw(true, [this](DeskWindow w) { return surfaces_.Facts(w); });
}

void Saver::NextFrame() {
  desk_->Tick(
      true, [this](DeskWindow w) { return surfaces_.Facts(w); },
      [this](DeskWindow w, SaverSession* session) { return session && surfaces_.Draw(w, *session); },
      [this](DeskWindow w) { surfaces_.Show(w); });
}

// One line per picture, as the X11 saver prints them.
void Saver::ReportFps(double fps) {
  auto line = [fps](const SaverSession& s, const Toplevel& t, std::size_t k, std::size_t count) {
    std::fprintf(stderr, "velorin: %.1f fps, fractal %d, grid %dx%d, view %dx%d", fps,
                 s.Settings().Algoritm, s.State().GridRows, s.State().GridCols, t.pixelWidth,
                 t.pixelHeight);
    if (count > 1) {
      std::fprintf(stderr, ", display %zu of %zu at +%d+%d%s", k + 1, count, t.rect.x, t.rect.y,
                   k == 0 ? " (primary)" : "");
    }
    std::fputc('\n', stderr);
  };
  for (std::size_t k = 0; k < desk_->Monitors(); ++k) {
    const Toplevel* t = reinterpret_cast<const Toplevel*>(desk_->WindowOf(k));
    if (t && desk_->SessionOf(k) && t->eglSurface != EGL_NO_SURFACE) {
      line(*desk_->SessionOf(k), *t, k, desk_->Monitors());
    }
  }
  std::fflush(stderr);
}

void Saver::Run() {
  wl_display* d = display_.display();
  const int fd = wl_display_get_fd(d);
  FrameClock clock(NowNs());
  while (!quit_ && !g_signalled) {
    if (surfaces_.AnyClosed()) break;
    std::int64_t now = NowNs();
    // The window mode's desk reads no monitors, so it never has one waiting.
    if ((fullScreen_ && outputsNoticed_) ||
        (desk_->NextMonitorsRead() >= 0 && now >= MsToNs(desk_->NextMonitorsRead()))) {
      outputsNoticed_ = false;
      desk_->MonitorsRead(Monitors(), NowMs());
      now = NowNs();
    }
    surfaces_.PaintBlack();
    // Between frames every surface waits for its callback: the rate counts
    // the frames of each second, those pauses included.
    const bool drawing = AnythingToDraw();
    if (drawing && clock.Due(now)) {
      NextFrame();
      now = NowNs();
      double fps = 0;
      if (clock.Drawn(now, fps) && opt_.fps) ReportFps(fps);
    }

    // Sleep until the next tick (nothing to draw: until the compositor
    // speaks, or a layout waiting to settle), or a signal.
    while (wl_display_prepare_read(d) != 0) wl_display_dispatch_pending(d);
    wl_display_flush(d);
    const std::int64_t wake =
        NextWake(AnythingToDraw(), clock.NextTick(), {MsToNs(desk_->NextMonitorsRead())});
    now = NowNs();
    const std::int64_t wait = wake < 0 ? -1 : (wake > now ? wake - now : 0);
    timespec timeout = {static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    pollfd fds[2] = {{fd, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
    ppoll(fds, 2, wait < 0 ? nullptr : &timeout, nullptr);
    if (fds[0].revents & POLLIN) {
      if (wl_display_read_events(d) != 0) {
        std::fprintf(stderr, "velorin: the Wayland connection was lost\n");
        break;
      }
    } else {
      wl_display_cancel_read(d);
    }
    if (fds[0].revents & (POLLERR | POLLHUP)) {
      std::fprintf(stderr, "velorin: the Wayland connection was lost\n");
      break;
    }
    if (fds[1].revents & POLLIN) {
      char drain[16];
      while (read(g_wakePipe[0], drain, sizeof drain) > 0) {
      }
    }
    if (wl_display_dispatch_pending(d) < 0) break;
  }
}

}  // namespace wayland
}  // namespace velorin
