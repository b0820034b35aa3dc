// The window's picture on the CPU: the 640x350 screen (screen colours plus the pointer's two)
// scaled into a 32-bit output the way the view modes show it, row by row, so that a frame that
// changed in a few rows costs only those rows. Pure arithmetic, no host library.
#pragma once
#include <cstdint>

#include "hosts/view_rect.h"
#include "pc/vga.h"

namespace pc {

// Colour indices of a composed frame: the screen colours, then the pointer's outline and fill.
constexpr uint8_t PointerOutline = ScreenColours, PointerFill = ScreenColours + 1;
constexpr int FrameColours = ScreenColours + 2;

// Where the 8-bit channels of 0xRRGGBB go in an output pixel, and the bits always set (alpha).
struct PixelFormat {
  int redShift, greenShift, blueShift;
  uint32_t opaque;
};

// Output rows [first, last]; empty when first > last.
struct OutputRows {
  int first, last;
};

// Lays the scaler out for an output of outW x outH pixels in the mode, with the colours
// (0xRRGGBB) of the frame's indices; the tables it builds here make each row cheap later.
void ScalerSetup(int outW, int outH, ViewMode mode, const uint32_t colours[FrameColours], PixelFormat format);
ViewRect ScalerDest();
// The output rows that show any of screen rows [first, last].
OutputRows OutputRowsShowing(int first, int last);
// Writes output rows [first, last] of the picture (inside the destination rectangle only) from
// the composed frame; out points at output pixel (0, 0), pitch in pixels.
void ScaleRows(const uint8_t frame[ScreenHeight][ScreenWidth], uint32_t* out, int pitch, OutputRows rows);
// Paints everything outside the destination rectangle black.
void FillBorders(uint32_t* out, int pitch);

}  // namespace pc
