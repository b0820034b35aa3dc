// What the window host asks of Xlib itself: to hear that the X server went away, which SDL
// does not pass on (Xlib's own answer is to end the process at once), and the size the X server
// really gives a window, which SDL takes for granted once it asked for fullscreen.
#pragma once
#include <SDL.h>

namespace pc::sdl {

// False where the window is not an X window or the server does not answer.
bool RealWindowSize(SDL_Window* window, int& w, int& h);

// gone runs, instead of Xlib's ending, inside whatever X call found the connection broken; it
// must not return and may make no X call.
void CatchXServerLoss(void (*gone)());

}  // namespace pc::sdl
