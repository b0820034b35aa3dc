// window_pixels WINDOW X Y [X Y ...]: what the X server shows in the window WINDOW (a decimal
// id, as xdotool prints it): its size as "WxH", then the colour of each given window point as
// RRGGBB, one a line. It reads the window itself, not what the program believes it drew, so a
// picture laid out for another size than the window's shows as such. Exit code 1 when the
// window cannot be read, 2 on bad arguments.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: %s WINDOW [X Y ...]\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  Window w = static_cast<Window>(std::strtoul(argv[1], nullptr, 10));
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return 1;
  std::printf("%dx%d\n", a.width, a.height);
  XImage* image = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    unsigned long p = x >= 0 && y >= 0 && x < a.width && y < a.height ? XGetPixel(image, x, y) : 0;
    std::printf("%06lx\n", p & 0xFFFFFF);
  }
  XDestroyImage(image);
  XCloseDisplay(dpy);
  return 0;
}
