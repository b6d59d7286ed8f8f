#include "platform/x11/saver.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "gl/gl_scene.h"
#include "platform/x11/runtime.h"

namespace velorin {
namespace x11 {

namespace {
// One picture's line: display k (from 0) of count, numbered among all the
// displays; a single display's line carries no number.
void PrintFpsLine(double fps, const SaverSession& session, const DeskRect& r, std::size_t k,
                  std::size_t count) {
  std::fprintf(stderr, "velorin: %.1f fps, fractal %d, grid %dx%d, view %dx%d", fps,
               session.Settings().Algoritm, session.State().GridRows, session.State().GridCols,
               r.width, r.height);
  if (count > 1) {
    std::fprintf(stderr, ", display %zu of %zu at +%d+%d%s", k + 1, count, r.x, r.y,
                 k == 0 ? " (primary)" : "");
  }
  std::fputc('\n', stderr);
}
}  // namespace

// Whether a frame now would show anywhere: the monitors are lit and some
// window with something to draw in it can be seen.
bool Saver::AnythingToDraw() {
  return desk_->AnythingToDraw(power_.Lit(NowMs()),
                               [this](DeskWindow w) { return shell_->FactsOf(w); });
}

// A desk of one window follows the window's last reported size.
void Saver::FollowResize() {
  if (pendingWidth_ <= 0 || pendingHeight_ <= 0) return;
  DeskRect rect = desk_->RectOf(0);
  if (rect.width != pendingWidth_ || rect.height != pendingHeight_) {
    rect.width = pendingWidth_;
    rect.height = pendingHeight_;
    // The same pattern on a grid for the new size; the running animation
    // carries on, so the colours keep flowing without a jump.
    desk_->Change({rect});
    if (shell_->Lost()) quit_ = true;
  }
  pendingWidth_ = pendingHeight_ = 0;
}

// Every picture's frame first, then every swap, so that the monitors show
// their new frames together. A window nobody can see is skipped: its
// picture stands still (its animation with it) until it shows again.
void Saver::NextFrame() {
  FollowResize();
  if (quit_) return;
  desk_->Tick(
      power_.Lit(NowMs()), [this](DeskWindow w) { return shell_->FactsOf(w); },
      [this](DeskWindow w, SaverSession* session) { return shell_->Draw(w, session); },
      [this](DeskWindow w) { shell_->Show(w); });
}

// One line per picture drawn, numbered among all the displays (the black
// ones count too).
void Saver::ReportFps(double fps) {
  for (std::size_t k = 0; k < desk_->Monitors(); ++k) {
    const SaverSession* session = desk_->SessionOf(k);
    if (session && shell_->FactsOf(desk_->WindowOf(k)).picture) {
      PrintFpsLine(fps, *session, desk_->RectOf(k), k, desk_->Monitors());
    }
  }
  std::fflush(stderr);
}

void Saver::Run() {
  const int xfd = ConnectionNumber(dpy_);
  FrameClock clock(NowNs());

  while (!quit_ && !g_signalled) {
    while (!quit_ && XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      HandleEvent(ev);
    }
    if (quit_ || g_signalled) break;
    if (g_xErrors != 0 && !WindowsStillThere()) {
      // Nothing is drawn into a window that has gone; the others go down
      // with the saver.
      break;
    }

    std::int64_t now = NowNs();
    if (nextPowerCheck_ >= 0 && now >= nextPowerCheck_) {
      ReadPower();
      nextPowerCheck_ = now + kPowerPollNs;
    }
    const std::int64_t settleRead = fullScreen_ ? MsToNs(desk_->NextMonitorsRead()) : -1;
    if (fullScreen_ && (monitorsNoticed_ || now >= nextMonitorPoll_ ||
                  (settleRead >= 0 && now >= settleRead))) {
      // Besides RandR's notices, a read about once a second: some servers
      // announce no change of their monitors at all (Xvfb, for one, sends
      // nothing for a monitor set or deleted by hand).
      monitorsNoticed_ = false;
      nextMonitorPoll_ = now + kMonitorPollNs;
      ReadMonitors();
      now = NowNs();
    }
    const bool drawing = AnythingToDraw();
    if (!drawing) clock.Paused();
    if (drawing && clock.Due(now)) {
      NextFrame();
      now = NowNs();
      double fps = 0;
      if (clock.Drawn(now, fps) && opt_.fps) ReportFps(fps);
      continue;  // look at events again before sleeping
    }

    // Sleep until the next tick (with nothing to draw, the next check that
    // runs on its own, if any), an X event or a signal. A tick missed while
    // nothing was drawn is not made up: the first frame comes at once.
    XFlush(dpy_);
    if (XPending(dpy_) > 0) continue;
    const std::int64_t wake = NextWake(
        drawing, clock.NextTick(),
        {nextPowerCheck_, fullScreen_ ? nextMonitorPoll_ : -1,
         fullScreen_ ? MsToNs(desk_->NextMonitorsRead()) : -1, MsToNs(power_.NextChange(NowMs()))});
    const std::int64_t wait = wake < 0 ? 0 : (wake > now ? wake - now : 0);
    timespec timeout = {static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    pollfd fds[2] = {{xfd, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
    ppoll(fds, 2, wake < 0 ? nullptr : &timeout, nullptr);
    if (fds[1].revents & POLLIN) {
      char drain[16];
      while (read(g_wakePipe[0], drain, sizeof drain) > 0) {
      }
    }
  }
}

}  // namespace x11
}  // namespace velorin
