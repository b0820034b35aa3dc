// Kept apart from the rest of the host, whose names Xlib's macros (None, Bool) would clash
// with. SDL's X11 driver loads the same libX11, so the handler set here is the one its calls meet.
#include "hosts/sdl/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pc::sdl {

namespace {
void (*Gone)() = nullptr;  // what runs when the connection is lost
}  // namespace

static int ConnectionLost(Display*) {
  Gone();
  return 0;  // not reached: Gone does not return
}

void CatchXServerLoss(void (*gone)()) {
  Gone = gone;
  XSetIOErrorHandler(ConnectionLost);
}

bool RealWindowSize(SDL_Window* window, int& w, int& h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
  w = a.width;
  h = a.height;
  return true;
}

}  // namespace pc::sdl
