// The fixed layout of the screen (menu bar, canvas area, tool panel) and the panel's controls:
// colour swatches, direction buttons and the insert button.
#pragma once
#include <cstdint>

constexpr int PaletteRows = 7, PaletteCols = 26;
extern const uint8_t CharPalette[PaletteRows * PaletteCols];
extern const uint8_t FKeyTable[12];
extern const uint8_t AdvanceGlyphs[4];
extern uint8_t AdvanceFlags[4];  // left, right, up, down: 1 on
extern uint8_t OverwriteFlag;    // 1 overwrite, 0 insert

void MainScreenReset();
void DrawMainScreen();
void SelectForeColor(int n);
void SelectBackColor(int n);
void ToggleAdvance(int k);
void ToggleInsert();

// Click areas of the panel (strict bounds) and the index rules that go with them.
struct Area {
  int x1, y1, x2, y2;
};
constexpr Area PaletteArea = {11, 255, 424, 331};
constexpr Area ForeSwatchArea = {465, 255, 606, 267};
constexpr Area BackSwatchArea = {465, 270, 606, 282};
constexpr Area AdvanceArea = {465, 295, 534, 307};
constexpr Area InsertArea = {542, 295, 606, 307};
int PaletteIndexAt(int x, int y);  // 26i + j
int SwatchIndexAt(int x);          // (x - 465) div 18
