// The drawing layer on the framebuffer: XOR, images, clipping, text, thick lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "pc/vga.h"
#include "ui/console.h"
#include "ui/graphics.h"

namespace {
// Draws on a framebuffer filled with a known pattern and checks single pixels or the whole screen
// against a snapshot. Screen copies the framebuffer row after row, so pixel (x, y) of a snapshot
// is at y * 640 + x. SetUp scribbles the pattern after setting the graphics mode; tests that need
// a plain ground paint a bar over it first. Colour, fill, write mode and line style stay set
// between calls, so their order within a test matters.
std::vector<uint8_t> Screen() {
  const uint8_t* p = &pc::Vram[0][0];
  return {p, p + sizeof pc::Vram};
}

void Scribble() {
  // Neighbours differ by 7 across and 3 down (modulo 16), so a pixel shifted by one place shows up
  // as a wrong colour.
  for (int y = 0; y < pc::ScreenHeight; y++)
    for (int x = 0; x < pc::ScreenWidth; x++) pc::Vram[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

struct Graphics : ::testing::Test {
  void SetUp() override {
    pc::headless::Start();
    SetGraphMode(1);
    Scribble();
  }
};
}  // namespace

TEST_F(Graphics, XorRectangleTwiceRestoresTheScreen) {
  auto before = Screen();
  SetColor(1);
  SetWriteMode(XORPut);
  for (int i = 0; i < 2; i++) Rectangle(10, 20, 100, 20);  // also a flat one
  for (int i = 0; i < 2; i++) Rectangle(600, 300, 700, 400);  // reaching off screen
  for (int i = 0; i < 2; i++) Rectangle(5, 5, 50, 60);
  SetWriteMode(CopyPut);
  EXPECT_EQ(Screen(), before);
}

TEST_F(Graphics, XorRectangleOverBlackShowsColourOneOnEveryOutlinePixel) {
  Bar(0, 0, 0, 0);
  SetFillStyle(SolidFill, 7);
  Bar(0, 0, 100, 100);
  SetColor(1);
  SetWriteMode(XORPut);
  Rectangle(10, 10, 20, 30);
  // A corner belongs to two sides. If both drew it, the second xor would cancel the first and
  // leave 7.
  EXPECT_EQ(pc::Vram[10][10], 6);  // 7 xor 1: the band over black is colour 6
  EXPECT_EQ(pc::Vram[30][20], 6);
  EXPECT_EQ(pc::Vram[20][15], 7);
}

TEST_F(Graphics, GetImageAndPutImageRoundTripAndClip) {
  // Both corners are included, so this is a 10 by 10 image.
  std::vector<uint8_t> img(ImageSize(630, 340, 639, 349));
  GetImage(630, 340, 639, 349, img.data());
  auto before = Screen();
  PutImage(630, 340, img.data(), CopyPut);
  EXPECT_EQ(Screen(), before);

  PutImage(0, 0, img.data(), CopyPut);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) ASSERT_EQ(pc::Vram[y][x], before[(340 + y) * 640 + 630 + x]);

  PutImage(635, 345, img.data(), CopyPut);  // cut off at the screen's edge, no fault
  // Image pixel (4, 4) lands on 635 + 4, 345 + 4, the last pixel of the screen; it was taken from
  // (634, 344).
  EXPECT_EQ(pc::Vram[349][639], before[(344) * 640 + 634]);

  PutImage(100, 100, img.data(), XORPut);
  PutImage(100, 100, img.data(), XORPut);
  // Covers only x and y from 0 to 9, so (105, 105) still tells whether the two xor puts cancelled
  // out.
  PutImage(0, 0, img.data(), CopyPut);
  EXPECT_EQ(pc::Vram[105][105], before[105 * 640 + 105]);
}

TEST_F(Graphics, OutTextLeavesUnsetPixelsAlone) {
  auto before = Screen();
  SetColor(14);
  OutTextXY(100, 100, "A");
  const uint8_t* glyph = pc::Font8x8[uint8_t('A')];
  for (int row = 0; row < 8; row++)
    for (int col = 0; col < 8; col++) {
      // Bit 7 of a glyph row is its leftmost pixel.
      bool set = glyph[row] & (0x80 >> col);
      EXPECT_EQ(pc::Vram[100 + row][100 + col], set ? 14 : before[(100 + row) * 640 + 100 + col]);
    }
}

TEST_F(Graphics, ThickLinesAreThreePixelsCentredOnTheLine) {
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, 639, 349);
  SetColor(3);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(10, 50, 20, 50);
  Line(100, 10, 100, 20);
  // The line style stays in force until changed, so the thickness is put back for whatever draws
  // next.
  SetLineStyle(SolidLn, 0, NormWidth);
  for (int y : {49, 50, 51}) EXPECT_EQ(pc::Vram[y][15], 3);
  EXPECT_EQ(pc::Vram[48][15], 0);
  EXPECT_EQ(pc::Vram[52][15], 0);
  for (int x : {99, 100, 101}) EXPECT_EQ(pc::Vram[15][x], 3);
  EXPECT_EQ(pc::Vram[15][102], 0);
}

TEST_F(Graphics, BarsAndLinesAreClippedToTheScreen) {
  SetFillStyle(SolidFill, 5);
  // Corners beyond the screen are cut, not refused: this fills 0 to 5 both ways, the next bar 630
  // to 639 by 340 to 349.
  Bar(-10, -10, 5, 5);
  Bar(630, 340, 700, 400);
  SetColor(2);
  Line(-50, 200, 700, 200);
  EXPECT_EQ(pc::Vram[0][0], 5);
  EXPECT_EQ(pc::Vram[349][639], 5);
  EXPECT_EQ(pc::Vram[200][0], 2);
  EXPECT_EQ(pc::Vram[200][639], 2);
}

// Every call that draws counts itself, so a host that finds the count unchanged may skip looking
// at the framebuffer: each drawing call of this layer and of the console, on the screen, moves
// the count.
TEST_F(Graphics, EveryDrawingCallCountsItself) {
  // Four bytes ahead of the pixels, then 3 by 2 pixels of one byte each. It is static because the
  // table's lambdas must capture nothing to convert to plain function pointers.
  static uint8_t image[4 + 3 * 2];
  GetImage(10, 10, 12, 11, image);
  static const uint8_t chars[3] = {'a', 'b', 'c'}, colours[3] = {1, 2, 3};
  struct Call {
    const char* what;
    void (*draw)();
  };
  // The edge entries mix whole and cut glyphs: PaintTextCells at x 628 has cells at 628, 636 and
  // 644, the first whole, the second cut at 639 and the third off screen.
  static const Call calls[] = {
      {"PutPixel", [] { PutPixel(5, 5, 3); }},
      {"Line", [] { Line(0, 0, 30, 9); }},
      {"Rectangle", [] { Rectangle(2, 2, 40, 20); }},
      {"Bar", [] { Bar(2, 2, 40, 20); }},
      {"OutTextXY", [] { OutTextXY(100, 100, "Hallo"); }},
      {"OutTextXY at an edge", [] { OutTextXY(636, 346, "Ab"); }},
      {"PaintTextCells", [] { PaintTextCells(8, 10, chars, colours, colours, 3); }},
      {"PaintTextCells at an edge", [] { PaintTextCells(628, 10, chars, colours, colours, 3); }},
      {"ClearDevice", [] { ClearDevice(); }},
      {"PutImage", [] { PutImage(300, 200, image, CopyPut); }},
      {"ConsoleWriteChar", [] { ConsoleWriteChar('x'); }},
      {"VgaReset", [] { pc::VgaReset(); }},
  };
  for (const Call& c : calls) {
    uint64_t before = pc::VramWrites;
    c.draw();
    // Only a change is required, not a step of one: a call may count itself more than once.
    EXPECT_NE(pc::VramWrites, before) << c.what;
  }
}
