// The planes and the cell paint rule: fill in the background (or the selection colour inside
// the marked block), then only the glyph's set pixels in the foreground; whole rows are painted
// in one pass.
#include "canvas/canvas.h"

#include <algorithm>
#include <string>

#include "canvas/picture.h"
#include "ui/graphics.h"

uint8_t CharPlane[CanvasCols][CanvasRows];
uint8_t ForePlane[CanvasCols][CanvasRows];
uint8_t BackPlane[CanvasCols][CanvasRows];
uint8_t AttrPlane[CanvasCols][CanvasRows];

uint8_t ForeColor = 7, BackColor = 0;
uint16_t CursorX = 0, CursorY = 0;
uint16_t BlockX1 = NoMark, BlockY1 = NoMark, BlockX2 = NoMark, BlockY2 = NoMark;
uint8_t KeyChar = 0;

constexpr int SelectionOnBlack = 1;  // dark brown
constexpr int SelectionOnColour = 2;  // middle brown

void ClearCanvas() {
  for (int x = 0; x < CanvasCols; x++)
    for (int y = 0; y < CanvasRows; y++) {
      CharPlane[x][y] = Space;
      ForePlane[x][y] = 0;
      BackPlane[x][y] = 0;
      AttrPlane[x][y] = NoAttrs;
    }
}

void CanvasReset() {
  PictureReset();
  ForeColor = 7;
  BackColor = 0;
  CursorX = CursorY = 0;
  BlockX1 = BlockY1 = BlockX2 = BlockY2 = NoMark;
  KeyChar = 0;
}

bool BlockMarked() { return BlockX1 != NoMark; }

// Unsigned comparisons: with NoMark in the marks no cell lies inside.
bool InBlock(int x, int y) {
  return BlockX1 <= x && x <= BlockX2 && BlockY1 <= y && y <= BlockY2;
}

static int SelectionColour(uint8_t back) { return back == 0 ? SelectionOnBlack : SelectionOnColour; }

static int FillColour(int x, int y, uint8_t back) {
  return InBlock(x, y) ? SelectionColour(back) : ScreenColourOf(back);
}

static void FillCell(int x, int y, int colour) {
  SetFillStyle(SolidFill, colour);
  Bar(CellLeft(x), CellTop(y), CellLeft(x) + 7, CellTop(y) + 7);
}

void PaintCell(int x, int y, uint8_t ch, uint8_t fore, uint8_t back) {
  FillCell(x, y, FillColour(x, y, back));
  SetColor(ScreenColourOf(fore));
  OutTextXY(CellLeft(x), CellTop(y), std::string(1, static_cast<char>(ch)));
}

// Each row in one pass through the graphics library; the colours are left set as painting the
// row's cells one by one leaves them, which later drawing may count on.
void RedrawRows(int first, int last) {
  for (int y = first; y <= last; y++) {
    uint8_t chars[ShownCols], inks[ShownCols], papers[ShownCols];
    for (int x = 0; x < ShownCols; x++) {
      chars[x] = CharPlane[x][y];
      inks[x] = static_cast<uint8_t>(ScreenColourOf(ForePlane[x][y]));
      papers[x] = static_cast<uint8_t>(ScreenColourOf(BackPlane[x][y]));
    }
    // The block's cells of the row, found once instead of asked cell by cell.
    if (InBlock(BlockX1, y))
      for (int x = BlockX1; x <= std::min<int>(BlockX2, ShownCols - 1); x++)
        papers[x] = static_cast<uint8_t>(SelectionColour(BackPlane[x][y]));
    PaintTextCells(CellLeft(0), CellTop(y), chars, inks, papers, ShownCols);
    SetFillStyle(SolidFill, papers[ShownCols - 1]);
    SetColor(inks[ShownCols - 1]);
  }
}

constexpr uint8_t SceneBright = 8;  // a scene colour's bright form

void PaintSceneRows(int first, int last, bool iceColours) {
  for (int y = first; y <= last; y++) {
    uint8_t chars[ShownCols], inks[ShownCols], papers[ShownCols];
    for (int x = 0; x < ShownCols; x++) {
      uint8_t attrs = AttrPlane[x][y];
      chars[x] = CharPlane[x][y];
      inks[x] = static_cast<uint8_t>(ForePlane[x][y] + (attrs & AttrBold ? SceneBright : 0));
      papers[x] = static_cast<uint8_t>(BackPlane[x][y] + (iceColours && (attrs & AttrBlink) ? SceneBright : 0));
    }
    PaintTextCells(CellLeft(0), CellTop(y), chars, inks, papers, ShownCols);
  }
}

// The selection colour follows the current background colour here, not the cell's own.
void EraseCursorCell() {
  int colour = InBlock(CursorX, CursorY) ? (BackColor == 0 ? SelectionOnBlack : SelectionOnColour)
                                         : ScreenColourOf(0);
  FillCell(CursorX, CursorY, colour);
}

void PrepareCursorCell() {
  FillCell(CursorX, CursorY, FillColour(CursorX, CursorY, BackColor));
  SetColor(ScreenColourOf(ForeColor));
  ForePlane[CursorX][CursorY] = ForeColor;
  BackPlane[CursorX][CursorY] = BackColor;
  AttrPlane[CursorX][CursorY] = NoAttrs;
}

void PutCharAtCursor() {
  PrepareCursorCell();
  OutTextXY(CellLeft(CursorX), CellTop(CursorY), std::string(1, static_cast<char>(KeyChar)));
  CharPlane[CursorX][CursorY] = KeyChar;
}
