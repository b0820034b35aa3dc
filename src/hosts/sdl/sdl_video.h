// The window and what it shows: the emulated screen through the colour table, the mouse
// pointer over it, scaled in one of the two display modes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
// For the check that both ways to the window show the same: a new window size, and the
// window's pixels (0xRRGGBB, row by row) as the frame on show puts them there.
void ResizeWindow(int w, int h);
bool ReadWindowPixels(std::vector<uint32_t>& rgb, int& w, int& h);
// A window point to the screen pixel under it.
void WindowToScreen(int wx, int wy, int& sx, int& sy);

}  // namespace pc::sdl
