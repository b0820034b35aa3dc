// The cursor mark, an 8x8 image XOR-put on the cursor cell, and the rule that hides the mouse
// pointer only when it is near the cell being drawn.
#pragma once
#include <cstdint>

extern uint8_t* CursorSprite;  // the mark's image, taken from the tool panel at start-up
extern uint8_t PointerHidden;  // 1 when the last HidePointerNearCursor hid the pointer

void HidePointerNearCursor();
void ToggleCursorMark();
// Repaints canvas rows from the planes with the cursor mark kept on top.
void RedrawRowsUnderMark(int first, int last);
// Every canvas row repainted from the planes, then the cursor at (0, 0) with its mark.
void RedrawCanvasFromHome();
// Clears the block marks and repaints the block's rows, under the mark.
void UnmarkBlock();
