// Test helper for the X11 end-to-end suite: makes a plain window for
// velorin --window-id to draw into, and reads pixels back.
//
//   xprobe window W H [X Y [PIXEL [NAME]]]
//                             map a W x H window at (X, Y) of the root,
//                             black or of the background PIXEL (0xRRGGBB),
//                             named "xprobe" or NAME, print its id, and keep
//                             it until SIGTERM;
//                             SIGUSR1 destroys the window while this client
//                             stays connected
//   xprobe stats WIN [X Y W H]
//                             "width height distinct black" for the window
//                             (or "root"), or a rectangle of it: the number
//                             of distinct colours and of pure black pixels
//   xprobe grab WIN RECT FILE one grab of the rectangle (X,Y,W,H of the
//                             window, or "whole") as a raw PPM in FILE, for
//                             the suites' picture judge
//   xprobe apart WIN SECONDS N FRACTION RECT_A RECT_B
//                             grab both rectangles (X,Y,W,H of the window, of
//                             one size) in one image, again and again, until
//                             they have differed in more than FRACTION of
//                             their pixels in N grabs running, or SECONDS have
//                             passed. Prints the longest such run and the
//                             fractions of the last grabs, the newest last
//   xprobe close WIN          ask the window to close (WM_DELETE_WINDOW)
//   xprobe clear WIN          repaint the window's background, e.g. the root
//                             after something drew on it
//
// Exit status 0 on success, 1 when the window cannot be read.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

volatile sig_atomic_t g_destroy = 0;
volatile sig_atomic_t g_quit = 0;
int g_errors = 0;

int OnError(Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}

Window ParseWindow(Display* dpy, const char* text) {
  if (std::strcmp(text, "root") == 0) return DefaultRootWindow(dpy);
  return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

struct Rect {
  int x, y, w, h;
};

bool Grab(Display* dpy, Window win, Rect r, std::vector<unsigned long>& pixels, Rect& used) {
  XWindowAttributes attrs;
  g_errors = 0;
  if (!XGetWindowAttributes(dpy, win, &attrs) || g_errors) return false;
  if (r.w <= 0 || r.h <= 0) r = {0, 0, attrs.width, attrs.height};
  XImage* img = XGetImage(dpy, win, r.x, r.y, static_cast<unsigned>(r.w),
                          static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
  XSync(dpy, False);
  if (!img || g_errors) return false;
  pixels.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
  const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
  for (int y = 0; y < r.h; ++y) {
    // XGetPixel per pixel is too slow for polling whole monitors.
    const auto* row = reinterpret_cast<const unsigned char*>(img->data) +
                      static_cast<size_t>(y) * static_cast<size_t>(img->bytes_per_line);
    for (int x = 0; x < r.w; ++x) {
      unsigned long p;
      if (direct) {
        const unsigned char* q = row + 4 * static_cast<size_t>(x);
        p = q[0] | (static_cast<unsigned long>(q[1]) << 8) | (static_cast<unsigned long>(q[2]) << 16);
      } else {
        p = XGetPixel(img, x, y) & 0xFFFFFFul;
      }
      pixels[static_cast<size_t>(y) * r.w + x] = p;
    }
  }
  XDestroyImage(img);
  used = r;
  return true;
}

int Window_(Display* dpy, int x, int y, int w, int h, unsigned long background, const char* name) {
  XSetWindowAttributes wa = {};
  wa.background_pixel = background;
  Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel, &wa);
  XStoreName(dpy, win, name);
  XMapRaised(dpy, win);
  XSync(dpy, False);
  std::printf("0x%lx\n", static_cast<unsigned long>(win));
  std::fflush(stdout);
  struct sigaction sa = {};
  sa.sa_handler = [](int sig) {
    if (sig == SIGUSR1) {
      g_destroy = 1;
    } else {
      g_quit = 1;
    }
  };
  sigaction(SIGUSR1, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  bool destroyed = false;
  while (!g_quit) {
    if (g_destroy && !destroyed) {
      XDestroyWindow(dpy, win);
      XSync(dpy, False);
      destroyed = true;
    }
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
    }
    usleep(20 * 1000);
  }
  return 0;
}

int Stats(Display* dpy, Window win, Rect r) {
  std::vector<unsigned long> px;
  Rect used;
  if (!Grab(dpy, win, r, px, used)) {
    std::fprintf(stderr, "xprobe: cannot read window 0x%lx\n", static_cast<unsigned long>(win));
    return 1;
  }
  std::unordered_set<unsigned long> distinct(px.begin(), px.end());
  size_t black = 0;
  for (unsigned long p : px) black += (p == 0);
  std::printf("%d %d %zu %zu\n", used.w, used.h, distinct.size(), black);
  return 0;
}

// One grab as a raw PPM in FILE, for the suites' picture judge
// (tests/e2e/lib.sh), which decides whether pictures move or stand still.
// Nothing is written when the window cannot be read.
int GrabTo(Display* dpy, Window win, Rect r, const char* file) {
  std::vector<unsigned long> pixels;
  Rect used;
  if (!Grab(dpy, win, r, pixels, used)) return 1;
  std::string data = "P6\n" + std::to_string(used.w) + " " + std::to_string(used.h) + "\n255\n";
  const size_t header = data.size();
  data.resize(header + pixels.size() * 3);
  for (size_t k = 0; k < pixels.size(); ++k) {
    data[header + 3 * k] = static_cast<char>((pixels[k] >> 16) & 0xFF);
    data[header + 3 * k + 1] = static_cast<char>((pixels[k] >> 8) & 0xFF);
    data[header + 3 * k + 2] = static_cast<char>(pixels[k] & 0xFF);
  }
  std::FILE* out = std::fopen(file, "wb");
  if (!out) return 1;
  const bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}

// Two monitors that mirror each other still differ in the moment between
// their swaps, so one grab that sees them differ proves nothing: they must
// differ grab after grab. Each grab is one image, so that no swap falls
// between the two rectangles' reads.
int Apart(Display* dpy, Window win, double seconds, int wanted, double fraction, Rect a, Rect b) {
  if (a.w != b.w || a.h != b.h || a.w <= 0 || a.h <= 0) {
    std::fprintf(stderr, "xprobe: the rectangles differ in size\n");
    return 2;
  }
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const Rect box = {left, top, std::max(a.x, b.x) + a.w - left, std::max(a.y, b.y) + a.h - top};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<unsigned long> px;
  std::vector<double> fractions;
  Rect used;
  int run = 0, best = 0;
  for (;;) {
    if (!Grab(dpy, win, box, px, used)) return 1;
    size_t differing = 0;
    for (int y = 0; y < a.h; ++y) {
      const size_t ra = static_cast<size_t>(a.y - top + y) * box.w + (a.x - left);
      const size_t rb = static_cast<size_t>(b.y - top + y) * box.w + (b.x - left);
      for (int x = 0; x < a.w; ++x) differing += (px[ra + x] != px[rb + x]);
    }
    const double f = static_cast<double>(differing) / (static_cast<double>(a.w) * a.h);
    fractions.push_back(f);
    run = f > fraction ? run + 1 : 0;
    best = std::max(best, run);
    if (run >= wanted || std::chrono::steady_clock::now() >= deadline) break;
    usleep(50 * 1000);
  }
  std::printf("%d", best);
  const size_t from = fractions.size() > 8 ? fractions.size() - 8 : 0;
  for (size_t k = from; k < fractions.size(); ++k) std::printf(" %.3f", fractions[k]);
  std::printf("\n");
  return 0;
}

int Close(Display* dpy, Window win) {
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = win;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &ev);
  XSync(dpy, False);
  return g_errors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xprobe window|stats|grab|apart|close|clear ...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "xprobe: cannot open display\n");
    return 1;
  }
  XSetErrorHandler(OnError);
  const std::string cmd = argv[1];
  int rc = 2;
  if (cmd == "window" && (argc == 4 || argc == 6 || argc == 7 || argc == 8)) {
    const int x = argc > 4 ? std::atoi(argv[4]) : 0;
    const int y = argc > 4 ? std::atoi(argv[5]) : 0;
    // A 24-bit true-colour screen, as the suite's Xvfb has: the pixel is the colour.
    const unsigned long background = argc > 6 ? std::strtoul(argv[6], nullptr, 0) : 0;
    rc = Window_(dpy, x, y, std::atoi(argv[2]), std::atoi(argv[3]), background,
                 argc > 7 ? argv[7] : "xprobe");
  } else if (cmd == "stats" && (argc == 3 || argc == 7)) {
    Rect r = {0, 0, 0, 0};
    if (argc == 7) r = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    rc = Stats(dpy, ParseWindow(dpy, argv[2]), r);
  } else if (cmd == "grab" && argc == 5) {
    Rect r = {0, 0, 0, 0};
    if (std::strcmp(argv[3], "whole") != 0 &&
        std::sscanf(argv[3], "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) {
      std::fprintf(stderr, "xprobe: bad rectangle '%s'\n", argv[3]);
      return 2;
    }
    rc = GrabTo(dpy, ParseWindow(dpy, argv[2]), r, argv[4]);
  } else if (cmd == "apart" && argc == 8) {
    Rect r[2] = {};
    for (int k = 0; k < 2; ++k) {
      if (std::sscanf(argv[6 + k], "%d,%d,%d,%d", &r[k].x, &r[k].y, &r[k].w, &r[k].h) != 4) {
        std::fprintf(stderr, "xprobe: bad rectangle '%s'\n", argv[6 + k]);
        return 2;
      }
    }
    rc = Apart(dpy, ParseWindow(dpy, argv[2]), std::atof(argv[3]), std::atoi(argv[4]),
               std::atof(argv[5]), r[0], r[1]);
  } else if (cmd == "clear" && argc == 3) {
    XClearWindow(dpy, ParseWindow(dpy, argv[2]));
    XSync(dpy, False);
    rc = g_errors ? 1 : 0;
  } else if (cmd == "close" && argc == 3) {
    rc = Close(dpy, ParseWindow(dpy, argv[2]));
  } else {
    std::fprintf(stderr, "xprobe: bad arguments\n");
  }
  XCloseDisplay(dpy);
  return rc;
}
