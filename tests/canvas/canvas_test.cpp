// Cells painted from the planes: background fill, glyph pixels, the selection colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "app/program.h"
#include "canvas/canvas.h"
#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "pc/vga.h"
#include "ui/graphics.h"

namespace {
// Starts the headless host before StartUp and then reads pc::Vram directly. Tests that set only
// BackPlane count on StartUp leaving blanks in the character plane.
struct Canvas : ::testing::Test {
  void SetUp() override {
    pc::headless::Start();
    StartUp();
  }
  // Colours of the 8x8 pixels of a cell.
  static bool CellIs(int x, int y, int fill) {
    for (int py = 0; py < 8; py++)
      for (int px = 0; px < 8; px++)
        if (pc::Vram[CellTop(y) + py][CellLeft(x) + px] != fill) return false;
    return true;
  }
  static bool GlyphDrawn(int x, int y, uint8_t ch, int fore, int fill) {
    for (int py = 0; py < 8; py++)
      for (int px = 0; px < 8; px++) {
        // Bit 7 of a font row is its leftmost pixel: px 0 tests 0x80, px 7 tests 0x01.
        bool set = pc::Font8x8[ch][py] & (0x80 >> px);
        if (pc::Vram[CellTop(y) + py][CellLeft(x) + px] != (set ? fore : fill)) return false;
      }
    return true;
  }
};
}  // namespace

TEST_F(Canvas, ClearedCanvasIsBlackEverywhere) {
  ClearCanvas();
  RedrawRows(0, 29);
  // The 30 text rows cover pixel rows 10 to 249: row 0 starts at 10 and row 29 ends at 10 + 29 * 8
  // + 7. Background value 0 shows as 0 + 7.
  for (int y = 10; y <= 249; y++)
    for (int x = 0; x < 640; x++) ASSERT_EQ(pc::Vram[y][x], 7) << x << "," << y;
}

TEST_F(Canvas, SpaceOnBlueIsAPlainBlueSquare) {
  BackPlane[3][4] = 4;
  RedrawRows(4, 4);
  EXPECT_TRUE(CellIs(3, 4, 11));
  EXPECT_TRUE(CellIs(2, 4, 7));
}

TEST_F(Canvas, MarkedBlockShowsSelectionColoursAndKeepsGlyphColours) {
  for (int x = 0; x < 6; x++)
    for (int y = 0; y < 5; y++) {
      CharPlane[x][y] = 'A';
      ForePlane[x][y] = 3;
      // A checkerboard of backgrounds 0 and 4 reaches both selection colours: a marked cell fills
      // with 1 over background 0 and with 2 over any other. The glyph stays 3 + 7 = 10 inside and
      // outside.
      BackPlane[x][y] = (x + y) % 2 ? 4 : 0;
    }
  BlockX1 = 2, BlockY1 = 1, BlockX2 = 4, BlockY2 = 3;
  RedrawRows(0, 29);
  for (int x = 0; x < 6; x++)
    for (int y = 0; y < 5; y++) {
      bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 3;
      int back = BackPlane[x][y];
      int fill = inside ? (back == 0 ? 1 : 2) : back + 7;
      EXPECT_TRUE(GlyphDrawn(x, y, 'A', 10, fill)) << x << "," << y;
    }
}

TEST_F(Canvas, NoMarkPutsNoCellInTheSelection) {
  // The fills expected here run from 7 to 14, so a cell wrongly taken as marked would stand out
  // with 1 or 2.
  for (int x = 0; x < 80; x++) BackPlane[x][0] = x % 8;
  RedrawRows(0, 0);
  for (int x = 0; x < 80; x++) EXPECT_TRUE(CellIs(x, 0, x % 8 + 7));
}

TEST_F(Canvas, RedrawOfAnEmptyRangePaintsNothing) {
  // Row 4 lies between the reversed bounds, so a redraw that swapped them would paint this cell
  // 11.
  BackPlane[0][4] = 4;
  RedrawRows(5, 3);
  EXPECT_TRUE(CellIs(0, 4, 7));
}

TEST_F(Canvas, PutCharAtCursorPaintsAndStores) {
  CursorX = 10, CursorY = 5;
  KeyChar = 0x41, ForeColor = 1, BackColor = 4;
  PutCharAtCursor();
  EXPECT_TRUE(GlyphDrawn(10, 5, 'A', 8, 11));
  EXPECT_EQ(CellLeft(10), 80);
  EXPECT_EQ(CellTop(5), 50);
  EXPECT_EQ(CharPlane[10][5], 0x41);
  EXPECT_EQ(ForePlane[10][5], 1);
  EXPECT_EQ(BackPlane[10][5], 4);
  // Storing a character does not advance the cursor.
  EXPECT_EQ(CursorX, 10);
  EXPECT_EQ(CursorY, 5);
}

TEST_F(Canvas, EraseCursorCellPaintsBlackAndKeepsThePlanes) {
  BackPlane[6][6] = 4;
  // Paints the cell blue first, so the black found later must come from EraseCursorCell.
  RedrawRows(6, 6);
  CursorX = 6, CursorY = 6;
  EraseCursorCell();
  EXPECT_TRUE(CellIs(6, 6, 7));
  EXPECT_EQ(BackPlane[6][6], 4);
}

// The row-at-a-time redraw against painting every cell by itself: same pixels, and the same
// colours left set for whatever draws next.
TEST_F(Canvas, RedrawRowsPaintsWhatPaintingEachCellPaints) {
  std::mt19937 random(5);
  for (int x = 0; x < CanvasCols; x++)
    for (int y = 0; y < CanvasRows; y++) {
      CharPlane[x][y] = static_cast<uint8_t>(random());
      ForePlane[x][y] = static_cast<uint8_t>(random() % 8);
      BackPlane[x][y] = static_cast<uint8_t>(random() % 8);
    }
  BlockX1 = 70, BlockY1 = 3, BlockX2 = 79, BlockY2 = 29;  // the last cell painted is selected
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) PaintCell(x, y, CharPlane[x][y], ForePlane[x][y], BackPlane[x][y]);
  int colour = GetColor();
  // A one-pixel bar puts the current fill colour into the snapshot, which GetColor alone would not
  // reveal.
  Bar(0, 0, 0, 0);
  std::vector<uint8_t> expected(&pc::Vram[0][0], &pc::Vram[0][0] + sizeof pc::Vram);

  SetColor(15);
  SetFillStyle(SolidFill, 15);
  // No cell is painted in 3 (backgrounds and glyphs use 7 to 14, the selection 1 and 2), so a
  // pixel that RedrawRows skips shows in the comparison.
  for (int py = CellTop(0); py < CellTop(ShownRows); py++) std::fill_n(pc::Vram[py], pc::ScreenWidth, uint8_t{3});
  RedrawRows(0, ShownRows - 1);
  EXPECT_EQ(GetColor(), colour);
  Bar(0, 0, 0, 0);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), &pc::Vram[0][0]));
}
