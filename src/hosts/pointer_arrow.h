// The mouse driver's arrow as every host draws it over the shown frame (never into the
// framebuffer): black outline, white inside, hot spot top left.
#pragma once

#include "pc/vga.h"

namespace pc {

// '#' outline, '.' inside, ' ' transparent.
constexpr int ArrowW = 11, ArrowH = 16;
inline constexpr const char* Arrow[ArrowH] = {
    "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ", "#.....#    ",
    "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ", "#.# #..#   ",
    "##  #..#   ", "     #..#  ", "     #..#  ", "      ###  ",
};

// plot(x, y, outline) for every pixel of the arrow with its hot spot at screen pixel (px, py)
// that lies on the screen.
template <typename Plot>
void ForEachArrowPixel(int px, int py, Plot plot) {
  for (int y = 0; y < ArrowH; y++) {
    int sy = py + y;
    if (sy < 0 || sy >= ScreenHeight) continue;
    for (int x = 0; x < ArrowW; x++) {
      int sx = px + x;
      char c = Arrow[y][x];
      if (sx < 0 || sx >= ScreenWidth || c == ' ') continue;
      plot(sx, sy, c == '#');
    }
  }
}

}  // namespace pc
