// The window host: an SDL2 window that shows the emulated screen, turns host input into
// keystrokes and mouse events, and sleeps between retraces.
#pragma once
#include <string>

namespace pc {

// Opens the window and installs the host; false with a one-line reason when there is no display.
bool StartWindowHost(std::string& error);
void StopWindowHost();

}  // namespace pc
