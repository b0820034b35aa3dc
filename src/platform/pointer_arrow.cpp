// The arrow's shape, one string a row.
#include "platform/pointer_arrow.h"

#include "platform/vga.h"

namespace pc {

namespace {
// '#' black outline, '.' white, ' ' transparent.
constexpr int ArrowW = 11, ArrowH = 16;
// Each row needs all ArrowW characters, trailing blanks included, because the drawing loop indexes
// by column.
constexpr const char* Arrow[ArrowH] = {
    "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ", "#.....#    ",
    "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ", "#.# #..#   ",
    "##  #..#   ", "     #..#  ", "     #..#  ", "      ###  ",
};
}  // namespace

// The tip may lie off the screen, as clipping is per pixel: with px = 635 on a 640-wide screen,
// columns 0 to 4 remain.
void DrawPointerArrow(uint32_t* pixels, int pitchPixels, int px, int py, uint32_t black,
                      uint32_t white) {
  for (int y = 0; y < ArrowH; y++) {
    int sy = py + y;
    if (sy < 0 || sy >= ScreenHeight) continue;
    for (int x = 0; x < ArrowW; x++) {
      int sx = px + x;
      char c = Arrow[y][x];
      // Unclipped, an sx past the right edge could land in the next row.
      if (sx < 0 || sx >= ScreenWidth || c == ' ') continue;
      pixels[sy * pitchPixels + sx] = c == '#' ? black : white;
    }
  }
}

}  // namespace pc
