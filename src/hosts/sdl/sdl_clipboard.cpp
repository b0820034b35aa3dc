// SDL's own reader of the X clipboard gets nothing where the text comes in pieces (INCR, as
// large texts do), and when the owner does not answer it makes itself the owner of an empty
// clipboard, emptying the desktop's. This one asks the owner for UTF-8 text on a connection
// of its own, takes the pieces as they come, and gives up on a mute owner without taking the
// clipboard. SDL's events are pumped while it waits, so the editor's own window answers when
// it is the owner (and SDL's requests are sent before the owner is asked).
#include "hosts/sdl/sdl_clipboard.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <climits>
#include <cstring>
#include <string>

namespace pc::sdl {

namespace {
constexpr Uint32 AnswerMillis = 1000;  // an owner silent this long is taken for mute
constexpr int PollMillis = 10;         // SDL's events are pumped this often meanwhile
constexpr long PropertyLongsMost = static_cast<long>(ClipboardMostBytes / 4 + 1);  // in 32-bit units

struct Request {
  Display* D;
  Window W;       // ours, the requestor
  Atom Clipboard, Utf8, Property, Incr;
};
}  // namespace

// The next event of the given type for our window; false after AnswerMillis without one.
static bool WaitFor(Request& r, int type, XEvent& ev) {
  Uint32 start = SDL_GetTicks();
  for (;;) {
    while (XPending(r.D)) {
      XNextEvent(r.D, &ev);
      if (ev.type == type && ev.xany.window == r.W) return true;
    }
    if (SDL_GetTicks() - start >= AnswerMillis) return false;
    SDL_PumpEvents();
    pollfd p = {ConnectionNumber(r.D), POLLIN, 0};
    poll(&p, 1, PollMillis);
  }
}

// Takes the property's value off our window (deleting it, which asks an INCR owner for the
// next piece) and appends what fits; its type in type.
static void TakeProperty(Request& r, ClipboardRead& out, Atom& type, size_t& got) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  got = 0;
  if (XGetWindowProperty(r.D, r.W, r.Property, 0, PropertyLongsMost, True, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success) {
    type = None;
    return;
  }
  got = items * static_cast<size_t>(format / 8);
  size_t room = ClipboardMostBytes - out.Text.size();
  if (type != r.Incr && data) out.Text.append(reinterpret_cast<char*>(data), got < room ? got : room);
  if (got > room || after > 0) out.Cut = true;
  if (data) XFree(data);
  if (after > 0) XDeleteProperty(r.D, r.W, r.Property);
}

// The pieces of an INCR transfer, each announced by a new value of the property, until an
// empty one; stops at the most the clipboard takes, or when the owner goes quiet.
static void TakePieces(Request& r, ClipboardRead& out) {
  for (;;) {
    XEvent ev;
    do {
      if (!WaitFor(r, PropertyNotify, ev)) return;
    } while (ev.xproperty.atom != r.Property || ev.xproperty.state != PropertyNewValue);
    Atom type;
    size_t got;
    TakeProperty(r, out, type, got);
    if (got == 0 || out.Cut) return;
  }
}

static void Ask(Request& r, ClipboardRead& out) {
  if (XGetSelectionOwner(r.D, r.Clipboard) == None) return;
  XConvertSelection(r.D, r.Clipboard, r.Utf8, r.Property, r.W, CurrentTime);
  XEvent ev;
  if (!WaitFor(r, SelectionNotify, ev)) {
    out.Mute = true;
    return;
  }
  if (ev.xselection.property == None) return;  // no text there
  Atom type;
  size_t got;
  TakeProperty(r, out, type, got);
  if (type == r.Incr) TakePieces(r, out);
}

bool ReadX11Clipboard(ClipboardRead& out) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_PumpEvents();  // a clipboard the editor has just set is owned by it before we ask
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Request r;
  r.D = d;
  r.W = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, r.W, PropertyChangeMask);
  r.Clipboard = XInternAtom(d, "CLIPBOARD", False);
  r.Utf8 = XInternAtom(d, "UTF8_STRING", False);
  r.Property = XInternAtom(d, "ANSIMAL_PASTE", False);
  r.Incr = XInternAtom(d, "INCR", False);
  out = ClipboardRead{};
  Ask(r, out);
  XDestroyWindow(d, r.W);
  XCloseDisplay(d);
  return true;
}

}  // namespace pc::sdl
