// Scrolling: the canvas shows other rows of the picture. Called from the main loop's waiting
// state (the cursor mark shown, the pointer hidden); each repaints the canvas at once and
// leaves the cursor on its screen cell unless it says otherwise. A scroll is no change of the
// picture and no undo step.
#pragma once

#include <cstdint>

constexpr int WheelRows = 3;  // rows one notch of the wheel scrolls
// Keys without a character code the editor did nothing with, as the PC's keyboard gives them.
constexpr uint8_t ScanPageUp = 0x49, ScanPageDown = 0x51, ScanCtrlHome = 0x77, ScanCtrlEnd = 0x75;

// The view moves by rows (down positive), not above row 0; below the picture's last row blank
// rows are made, up to the picture's largest height.
void ScrollBy(int rows);
void ScrollPageUp();    // PgUp: a screen up
void ScrollPageDown();  // PgDn: a screen down
// Ctrl+Home: the first rows, the cursor on row 0.
void ScrollToTop();
// Ctrl+End: the last row with something drawn at the bottom of the screen (or the first rows,
// when it lies on them), the cursor on it.
void ScrollToLastDrawn();
