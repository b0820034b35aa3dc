// The window and what it shows: the emulated screen through the colour table, the mouse
// pointer over it, scaled in one of the two display modes.
#pragma once
#include <string>

namespace pc::sdl {

bool OpenVideo(std::string& error);
void CloseVideo();

// Presents the frame (framebuffer, colours, pointer) when it differs from the one on show or
// the window lost its contents; true when it presented.
bool ShowFrameIfChanged();
void RepaintNeeded();

void SetTitle(const char* utf8);
void ToggleFullscreen();
void ToggleViewMode();
// A window point to the screen pixel under it.
void WindowToScreen(int wx, int wy, int& sx, int& sy);

}  // namespace pc::sdl
