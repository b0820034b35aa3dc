// Kept apart from the rest of the host, whose names Xlib's macros (None, Bool) would clash
// with. SDL's X11 driver loads the same libX11, so the handler set here is the one its calls meet.
#include "hosts/sdl/sdl_x11.h"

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

}  // namespace pc::sdl
