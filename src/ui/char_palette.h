// The tool panel's character palette: 7 rows of 26 characters that a press types at the cursor
// (or picks as a frame character), and the strict-bounds click areas of the panel.
#pragma once
#include <cstdint>

constexpr int PaletteRows = 7, PaletteCols = 26;
extern const uint8_t CharPalette[PaletteRows * PaletteCols];

struct Area {
  int x1, y1, x2, y2;
};
constexpr Area PaletteArea = {11, 255, 424, 331};
int PaletteIndexAt(int x, int y);  // 26i + j
