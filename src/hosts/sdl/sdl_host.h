// The window host: an SDL2 window that shows the emulated screen, turns host input into
// keystrokes and mouse events, and sleeps between retraces. With ANSIMAL_FRAME_LOG=FILE in the
// environment it writes a line to FILE for every present, for the benchmarks that watch the
// editor from outside: the system's monotonic clock (CLOCK_MONOTONIC) in microseconds when the
// present returned, how long it took in microseconds, and the framebuffer's fingerprint in hex.
#pragma once
#include <string>

namespace pc {

// Opens the window and installs the host; false with a one-line reason when there is no display.
bool StartWindowHost(std::string& error);
void StopWindowHost();
// Ends the window host's idle wait from any thread (a message came from the room).
void WakeWindowHost();
// What must happen before the process ends when the display goes away under it (the X server
// ended or its connection broke: a logout, a crashed desktop). Nothing can be drawn or asked
// then; after it the process ends at once, with exit code 1 and a line on stderr.
void OnDisplayLost(void (*last)());

}  // namespace pc
