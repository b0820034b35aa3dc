// The Edit menu: marking and unmarking the block, and cut, copy, paste and delete through the
// clipboard, which holds the last cut or copied block with its top-left cell at [0, 0].
#include "commands/block_commands.h"

#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "commands/commands.h"
#include "commands/desktop_clipboard.h"
#include "ui/dialogs.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

uint8_t ClipChar[CanvasCols][CanvasRows];
uint8_t ClipFore[CanvasCols][CanvasRows];
uint8_t ClipBack[CanvasCols][CanvasRows];
uint8_t ClipAttr[CanvasCols][CanvasRows];
uint16_t ClipLastX = 0, ClipLastY = 0;

void ClipboardReset() {
  for (int x = 0; x < CanvasCols; x++)
    for (int y = 0; y < CanvasRows; y++) ClipChar[x][y] = ClipFore[x][y] = ClipBack[x][y] = ClipAttr[x][y] = 0;
  ClipLastX = ClipLastY = 0;
}

// Waits for a press of the left button alone strictly inside the canvas area and gives its cell.
static void AwaitCanvasCorner(uint16_t& cellX, uint16_t& cellY) {
  MouseShow();
  WaitForRelease();
  while (!MouseClickIn(0, 9, 640, 250, 1)) {
  }
  int px, py;
  MousePos(px, py);
  cellX = static_cast<uint16_t>(px / 8);
  cellY = static_cast<uint16_t>(std::min(std::max(py - 10, 0) / 8, ShownRows - 1));
  MouseHide();
}

void CmdMarkBlock() {
  if (BlockMarked()) CmdUnmarkBlock();
  if (ConfirmBox(Dos(" Anfangspunkt markieren.")) == 0) return;
  AwaitCanvasCorner(BlockX1, BlockY1);
  if (ConfirmBox(Dos("   Endpunkt markieren.")) == 0) {
    BlockX1 = BlockY1 = NoMark;
    return;
  }
  AwaitCanvasCorner(BlockX2, BlockY2);
  if (BlockX2 < BlockX1) std::swap(BlockX1, BlockX2);
  if (BlockY2 < BlockY1) std::swap(BlockY1, BlockY2);
  RedrawRowsUnderMark(BlockY1, BlockY2);
}

void CmdUnmarkBlock() { UnmarkBlock(); }

static void CopyBlockToClipboard(bool empty) {
  ClipLastX = BlockX2 - BlockX1;
  ClipLastY = BlockY2 - BlockY1;
  for (int j = 0; j <= ClipLastY; j++)
    for (int i = 0; i <= ClipLastX; i++) {
      int x = BlockX1 + i, y = BlockY1 + j;
      ClipChar[i][j] = CharPlane[x][y];
      ClipFore[i][j] = ForePlane[x][y];
      ClipBack[i][j] = BackPlane[x][y];
      ClipAttr[i][j] = AttrPlane[x][y];
      if (empty) {
        CharPlane[x][y] = Space;
        ForePlane[x][y] = BackPlane[x][y] = 0;
        AttrPlane[x][y] = NoAttrs;
      }
    }
}

// One bar in colour 7 shows the emptied block: the screen colour of background 0 with spaces.
static void ShowBlockEmptied() {
  ToggleCursorMark();
  SetFillStyle(SolidFill, 7);
  Bar(BlockX1 * 8, BlockY1 * 8 + 10, BlockX2 * 8 + 7, BlockY2 * 8 + 17);
  BlockX1 = BlockY1 = BlockX2 = BlockY2 = NoMark;
  ToggleCursorMark();
}

void CmdCut() {
  CopyBlockToClipboard(true);
  PutBlockOnDesktop();
  ShowBlockEmptied();
}

void CmdCopy() {
  CopyBlockToClipboard(false);
  PutBlockOnDesktop();
}

void CmdPaste() {
  for (int j = 0; j <= ClipLastY; j++)
    for (int i = 0; i <= ClipLastX; i++) {
      int x = CursorX + i, y = CursorY + j;
      if (x > ShownCols - 1 || y > ShownRows - 1) continue;
      CharPlane[x][y] = ClipChar[i][j];
      ForePlane[x][y] = ClipFore[i][j];
      BackPlane[x][y] = ClipBack[i][j];
      AttrPlane[x][y] = ClipAttr[i][j];
    }
  RedrawRowsUnderMark(CursorY, std::min(CursorY + ClipLastY, ShownRows - 1));
}

void CmdDelete() {
  for (int y = BlockY1; y <= BlockY2; y++)
    for (int x = BlockX1; x <= BlockX2; x++) {
      CharPlane[x][y] = Space;
      ForePlane[x][y] = BackPlane[x][y] = 0;
      AttrPlane[x][y] = NoAttrs;
    }
  ShowBlockEmptied();
}
