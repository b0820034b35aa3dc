// Typing operations on the planes and the screen together.
#include "canvas/typing.h"

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "canvas/picture.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

// Each edit keeps screen and planes in step: pixel strips slide through RowImage, which must be
// allocated by then, and the plane cells move by the same distance. TypeChar makes room in insert
// mode, draws the character and lets AdvanceCursor move on by the switches. Some steps pass
// through column 80 or row 30, but the cursor ends within the shown cells.
uint8_t* RowImage = nullptr;
const uint8_t FKeyTable[12] = {0x2F, 0x5C, 0x5F, 0xB3, 0xDB, 0xB2, 0xB1, 0xB0, 0x2B, 0x2D, 0x00, 0x00};
uint8_t AdvanceFlags[4] = {0, 1, 0, 0};
uint8_t OverwriteFlag = 1;

void TypingSettingsReset() {
  AdvanceFlags[0] = 0;
  AdvanceFlags[1] = 1;
  AdvanceFlags[2] = 0;
  AdvanceFlags[3] = 0;
  OverwriteFlag = 1;
}

static void ShowPointerIfHidden() {
  if (PointerHidden == 1) MouseShow();
}

static void CopyCell(int toX, int toY, int fromX, int fromY) {
  CharPlane[toX][toY] = CharPlane[fromX][fromY];
  ForePlane[toX][toY] = ForePlane[fromX][fromY];
  BackPlane[toX][toY] = BackPlane[fromX][fromY];
  AttrPlane[toX][toY] = AttrPlane[fromX][fromY];
}

static void BlankCell(int x, int y) {
  CharPlane[x][y] = Space;
  ForePlane[x][y] = 0;
  BackPlane[x][y] = 0;
  AttrPlane[x][y] = NoAttrs;
}

void TypeChar() {
  HidePointerNearCursor();
  if (OverwriteFlag == 0) ShiftRowRight();
  PutCharAtCursor();
  AdvanceCursor();
  ShowPointerIfHidden();
}

void ShiftRowRight() {
  int y0 = CellTop(CursorY);
  WaitRetrace();
  MouseHide();
  // With the cursor in column 10, pixels 80..631 go to 88..639 and the row's last cell drops off.
  if (CursorX < ShownCols - 1) {
    GetImage(CellLeft(CursorX), y0, 631, y0 + 7, RowImage);
    PutImage(CellLeft(CursorX) + 8, y0, RowImage, CopyPut);
  }
  // Runs from the right end so that each cell is read before it is overwritten.
  for (int i = ShownCols - 1; i > CursorX; i--) CopyCell(i, CursorY, i - 1, CursorY);
  MouseShow();
}

// The cursor column here is 1..80; DeleteAtCursor passes the column one past the cursor.
void ShiftRowLeft() {
  if (CursorX == 0) return;
  int y0 = CellTop(CursorY);
  WaitRetrace();
  MouseHide();
  if (CursorX < ShownCols) {
    GetImage(CellLeft(CursorX), y0, 639, y0 + 7, RowImage);
    PutImage(CellLeft(CursorX) - 8, y0, RowImage, CopyPut);
  }
  SetFillStyle(SolidFill, 7);
  Bar(632, y0, 639, y0 + 7);
  // The last pass copies blank column 80 into column 79, matching the bar drawn above.
  for (int i = CursorX - 1; i < ShownCols; i++) CopyCell(i, CursorY, i + 1, CursorY);
  MouseShow();
}

void DeleteAtCursor() {
  CursorX++;
  ShiftRowLeft();
  CursorX--;
}

static void MoveLeftWrapping() {
  if (CursorX == 0) {
    // Keeps the unsigned row from wrapping below 0: from (0, 0) the cursor goes to (79, 0).
    if (CursorY == 0) CursorY = 1;
    CursorY--;
    CursorX = ShownCols;
  }
  CursorX--;
}

void BackspaceKey() {
  // Must run before the cursor moves, since it removes the cell to its left; in column 0 it
  // removes nothing.
  if (OverwriteFlag == 0) ShiftRowLeft();
  MoveLeftWrapping();
  HidePointerNearCursor();
  if (OverwriteFlag == 1) {
    EraseCursorCell();
    CharPlane[CursorX][CursorY] = Space;
  }
  ShowPointerIfHidden();
}

void NewLine() {
  CursorX = 0;
  if (++CursorY > ShownRows - 1) CursorY = ShownRows - 1;
}

// The switches act one after another, so right and up together go from (10, 5) to (11, 4). Up from
// (10, 0) leads to (9, 29), down from (10, 29) to (11, 0).
void AdvanceCursor() {
  if (AdvanceFlags[0] == 1) MoveLeftWrapping();
  if (AdvanceFlags[1] == 1) {
    if (++CursorX > ShownCols - 1) NewLine();
  }
  if (AdvanceFlags[2] == 1) {
    if (CursorY == 0) {
      CursorY = ShownRows;
      if (CursorX == 0) CursorX = 1;
      CursorX--;
    }
    CursorY--;
  }
  if (AdvanceFlags[3] == 1) {
    if (++CursorY > ShownRows - 1) {
      CursorY = 0;
      if (++CursorX > ShownCols - 1) CursorX = ShownCols - 1;
    }
  }
}

void CursorLeft() { MoveLeftWrapping(); }

void CursorRight() {
  if (++CursorX > ShownCols - 1) {
    CursorX = 0;
    CursorY++;
  }
  if (CursorY > ShownRows - 1) CursorY--;
}

void CursorUp() {
  if (CursorY > 0) CursorY--;
}

void CursorDown() {
  if (CursorY < ShownRows - 1) CursorY++;
}

void TypeFKey(int n) {
  KeyChar = FKeyTable[n];
  TypeChar();
}

void DeleteRow() {
  MouseHide();
  for (int r = CursorY; r < ShownRows - 1; r++) {
    GetImage(0, r * 8 + 18, 639, r * 8 + 25, RowImage);
    PutImage(0, r * 8 + 10, RowImage, CopyPut);
  }
  // In a taller picture the rows below the screen come up too, and row 29 shows the one that
  // came into view.
  if (DeletePictureRow(CursorY)) {
    RedrawRows(ShownRows - 1, ShownRows - 1);
  } else {
    Panel3D(0, 242, 639, 249, 7, 7, 7);
    for (int r = CursorY; r < ShownRows - 1; r++)
      for (int x = 0; x < CanvasCols; x++) CopyCell(x, r, x, r + 1);
    for (int x = 0; x < CanvasCols; x++) BlankCell(x, ShownRows - 1);
  }
  // The cursor's row has been painted over, mark included, so one XOR draws the mark again.
  ToggleCursorMark();
  MouseShow();
}
