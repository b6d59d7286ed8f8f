/* Writes an X window's picture as a PPM (P6) file: xgrab WINDOW-ID FILE,
 * or xgrab root FILE for the whole screen. Unlike xwd, it reads the whole
 * window even where it lies off the screen, as the hidden window does that
 * Wine draws another process's child window's OpenGL picture into; and it
 * asks nothing of the windows on the screen, so one that goes away during
 * a grab of the root cannot make it fail, as it can xwd -root.
 *
 * xgrab --fill X Y W H [WINDOW-ID] paints a magenta block over whatever the
 * screen (or that window, hidden or not) shows there. No window is told (no
 * expose), so only a new frame of the picture below paints it over: a
 * picture that stands still shows this way that frames are still drawn. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fill(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    fprintf(stderr, "usage: xgrab --fill X Y W H [WINDOW-ID]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) return 1;
  Window root = argc == 7 ? (Window)strtoul(argv[6], NULL, 0) : DefaultRootWindow(d);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, root, &wa)) return 1;
  XGCValues v;
  v.foreground = 0xff00ffUL;
  v.subwindow_mode = IncludeInferiors;
  GC gc = XCreateGC(d, root, GCForeground | GCSubwindowMode, &v);
  XFillRectangle(d, root, gc, atoi(argv[2]), atoi(argv[3]), (unsigned)atoi(argv[4]),
                 (unsigned)atoi(argv[5]));
  XSync(d, False);
  XFreeGC(d, gc);
  XCloseDisplay(d);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--fill") == 0) return fill(argc, argv);
  if (argc != 3) {
    fprintf(stderr, "usage: xgrab WINDOW-ID FILE\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) return 1;
  Window w = strcmp(argv[1], "root") == 0 ? DefaultRootWindow(d) : (Window)strtoul(argv[1], NULL, 0);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, w, &wa)) return 1;
  XImage* im = XGetImage(d, w, 0, 0, (unsigned)wa.width, (unsigned)wa.height, AllPlanes, ZPixmap);
  if (im == NULL) return 1;
  FILE* f = fopen(argv[2], "wb");
  if (f == NULL) return 1;
  fprintf(f, "P6\n%d %d\n255\n", wa.width, wa.height);
  for (int y = 0; y < wa.height; ++y) {
    for (int x = 0; x < wa.width; ++x) {
      unsigned long p = XGetPixel(im, x, y);
      unsigned char rgb[3] = {(unsigned char)((p & im->red_mask) >> 16),
                              (unsigned char)((p & im->green_mask) >> 8),
                              (unsigned char)(p & im->blue_mask)};
      fwrite(rgb, 1, 3, f);
    }
  }
  fclose(f);
  XDestroyImage(im);
  XCloseDisplay(d);
  return 0;
}
