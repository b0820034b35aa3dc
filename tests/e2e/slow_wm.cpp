// slow_wm: the least of a window manager that grants fullscreen late, as a busy desktop's does:
// it maps and configures windows as they ask, and answers a _NET_WM_STATE fullscreen request
// later than SDL waits for the answer (a tenth of a second), by making the window the screen's
// size and saying so in the window's _NET_WM_STATE; a request to leave fullscreen takes the
// state off. Prints "ready" once it manages the screen and runs until its X server ends. Exit
// code 1 when another manager has the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {
constexpr useconds_t AnswerMicros = 150000;  // how long it takes to grant fullscreen
constexpr long Remove = 0, Add = 1;  // _NET_WM_STATE's actions
bool Refused = false;

int NoteRefusal(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) Refused = true;
  return 0;
}
}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  Window root = DefaultRootWindow(d);
  Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  XSetErrorHandler(NoteRefusal);
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(d, False);
  if (Refused) return 1;
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&fullscreen), 1);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapRequest) {
      XMapWindow(d, e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      XWindowChanges c = {r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &c);
    } else if (e.type == ClientMessage && e.xclient.message_type == state &&
               (static_cast<Atom>(e.xclient.data.l[1]) == fullscreen ||
                static_cast<Atom>(e.xclient.data.l[2]) == fullscreen)) {
      long action = e.xclient.data.l[0];
      Window w = e.xclient.window;
      if (action == Add) {
        usleep(AnswerMicros);
        XMoveResizeWindow(d, w, 0, 0, static_cast<unsigned>(DisplayWidth(d, DefaultScreen(d))),
                          static_cast<unsigned>(DisplayHeight(d, DefaultScreen(d))));
        XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
      } else if (action == Remove) {
        XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
      }
      XFlush(d);
    }
  }
}
