// The fixed layout of the screen (menu bar, canvas area, tool panel) and the panel's controls:
// colour swatches, direction buttons and the insert button.
#pragma once
#include <cstdint>

#include "canvas/typing.h"
#include "ui/char_palette.h"

extern const uint8_t AdvanceGlyphs[4];

void MainScreenReset();
void DrawMainScreen();
void SelectForeColor(int n);
void SelectBackColor(int n);
void ToggleAdvance(int k);
void ToggleInsert();

// Click areas of the panel (strict bounds) and the index rules that go with them.
constexpr Area ForeSwatchArea = {465, 255, 606, 267};
constexpr Area BackSwatchArea = {465, 270, 606, 282};
constexpr Area AdvanceArea = {465, 295, 534, 307};
constexpr Area InsertArea = {542, 295, 606, 307};
int SwatchIndexAt(int x);          // (x - 465) div 18
