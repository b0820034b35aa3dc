// xdnd_drop WINDOW FILE: drops FILE onto the X window WINDOW (a decimal id, as xdotool prints
// it) the way a file manager does, through the XDND protocol: enter, position, drop, then the
// file's URI when the window asks for it. Exit code 0 once the window says it is finished, 1
// when it refuses the drop or does not answer in time, 2 on bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <time.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr long XdndVersion = 5;
constexpr int TimeoutSeconds = 10;

Display* Dpy = nullptr;
Window Source = 0, Target = 0;
struct {
  Atom selection, enter, position, status, drop, finished, copy, uriList;
} Xdnd;  // the protocol's atoms
}  // namespace

static void SendToTarget(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(Source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(Dpy, Target, False, NoEventMask, &e);
  XFlush(Dpy);
}

// Characters outside the unreserved set are written as %XX, as a URI must have them.
static std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "\r\n";
}

static void AnswerRequest(const XSelectionRequestEvent& r, const std::string& uri) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  if (r.target == Xdnd.uriList) {
    XChangeProperty(Dpy, r.requestor, r.property, Xdnd.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
    reply.xselection.property = r.property;
  }
  XSendEvent(Dpy, r.requestor, False, NoEventMask, &reply);
  XFlush(Dpy);
}

// The window's middle in root coordinates, where the drop lands.
static long DropPoint() {
  XWindowAttributes a;
  XGetWindowAttributes(Dpy, Target, &a);
  int x, y;
  Window child;
  XTranslateCoordinates(Dpy, Target, a.root, a.width / 2, a.height / 2, &x, &y, &child);
  return (static_cast<long>(x) << 16) | (y & 0xFFFF);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW FILE\n");
    return 2;
  }
  Dpy = XOpenDisplay(nullptr);
  if (!Dpy) {
    std::fprintf(stderr, "xdnd_drop: no display\n");
    return 1;
  }
  Target = static_cast<Window>(std::strtoul(argv[1], nullptr, 10));
  std::string uri = FileUri(argv[2]);
  auto atom = [](const char* name) { return XInternAtom(Dpy, name, False); };
  Xdnd.selection = atom("XdndSelection");
  Xdnd.enter = atom("XdndEnter");
  Xdnd.position = atom("XdndPosition");
  Xdnd.status = atom("XdndStatus");
  Xdnd.drop = atom("XdndDrop");
  Xdnd.finished = atom("XdndFinished");
  Xdnd.copy = atom("XdndActionCopy");
  Xdnd.uriList = atom("text/uri-list");
  Source = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(Dpy, Xdnd.selection, Source, CurrentTime);

  SendToTarget(Xdnd.enter, XdndVersion << 24, static_cast<long>(Xdnd.uriList), None, None);
  SendToTarget(Xdnd.position, 0, DropPoint(), CurrentTime, static_cast<long>(Xdnd.copy));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!XPending(Dpy)) {
      struct timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
      continue;
    }
    XEvent e;
    XNextEvent(Dpy, &e);
    if (e.type == SelectionRequest) {
      AnswerRequest(e.xselectionrequest, uri);
    } else if (e.type == ClientMessage && e.xclient.message_type == Xdnd.status) {
      if (!(e.xclient.data.l[1] & 1)) {
        std::fprintf(stderr, "xdnd_drop: the window does not accept the drop\n");
        return 1;
      }
      SendToTarget(Xdnd.drop, 0, CurrentTime, None, None);
    } else if (e.type == ClientMessage && e.xclient.message_type == Xdnd.finished) {
      return 0;
    }
  }
  std::fprintf(stderr, "xdnd_drop: no answer from the window in %d s\n", TimeoutSeconds);
  return 1;
}
