// The cursor mark and the pointer-near-cursor window.
#include "canvas/cursor.h"

#include "canvas/canvas.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

uint8_t* CursorSprite = nullptr;
uint8_t PointerHidden = 0;

// The window reaches 19 pixels left of the cell to 22 right of it and 29 above to 12 below;
// the additions stand on the sides that keep every term non-negative.
void HidePointerNearCursor() {
  PointerHidden = 0;
  int x, y;
  MousePos(x, y);
  int cx = CursorX * 8, cy = CursorY * 8;
  if (cx < x + 20 && x < cx + 30 && cy < y + 20 && y < cy + 30) {
    MouseHide();
    PointerHidden = 1;
  }
}

void ToggleCursorMark() {
  HidePointerNearCursor();
  if (CursorSprite) PutImage(CellLeft(CursorX), CellTop(CursorY), CursorSprite, XORPut);
  if (PointerHidden == 1) MouseShow();
}

void RedrawRowsUnderMark(int first, int last) {
  ToggleCursorMark();
  RedrawRows(first, last);
  ToggleCursorMark();
}

void RedrawCanvasFromHome() {
  RedrawRows(0, ShownRows - 1);
  CursorX = CursorY = 0;
  ToggleCursorMark();
}

void UnmarkBlock() {
  int first = BlockY1, last = BlockY2;
  BlockX1 = BlockY1 = BlockX2 = BlockY2 = NoMark;
  RedrawRowsUnderMark(first, last);
}
