// The mouse driver's arrow as every host draws it over the shown frame (never into the
// framebuffer): black outline, white inside, hot spot top left.
#pragma once
#include <cstdint>

namespace pc {

// Draws the arrow with its hot spot at screen pixel (px, py) into a 640x350 frame of host
// pixels, clipped to the screen; pitchPixels is the frame's row length in pixels.
void DrawPointerArrow(uint32_t* pixels, int pitchPixels, int px, int py, uint32_t black,
                      uint32_t white);

}  // namespace pc
