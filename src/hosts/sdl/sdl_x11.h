// The one thing the window host asks of Xlib itself: to hear that the X server went away,
// which SDL does not pass on (Xlib's own answer is to end the process at once).
#pragma once

namespace pc::sdl {

// gone runs, instead of Xlib's ending, inside whatever X call found the connection broken; it
// must not return and may make no X call.
void CatchXServerLoss(void (*gone)());

}  // namespace pc::sdl
