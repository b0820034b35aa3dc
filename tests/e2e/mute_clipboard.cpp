// A clipboard owner that never answers, for the paste test: takes the CLIPBOARD selection,
// prints "owner", then ignores every request for its text; prints "lost" and ends when another
// client takes the clipboard over. Ends on SIGTERM.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != w) return 1;
  std::puts("owner");
  std::fflush(stdout);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == SelectionClear) {
      std::puts("lost");
      std::fflush(stdout);
      return 2;
    }
  }
}
