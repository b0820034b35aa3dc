// The main screen right after start-up, and the looks of the panel's controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "hosts/headless/headless.h"
#include "pc/mouse_driver.h"
#include "hosts/png.h"
#include "pc/vga.h"
#include "ui/mouse.h"

namespace {
struct MainScreen : ::testing::Test {
  void SetUp() override {
    pc::headless::Start();
    StartUp();
    MouseShow();
  }
  // Vram is indexed row first, so the arguments swap here. Nothing checks the range: callers must
  // stay within 640 by 350.
  static int Px(int x, int y) { return pc::Vram[y][x]; }
  static int CountIn(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++) n += Px(x, y) == colour;
    return n;
  }
  // A swatch has its own colour inside, and the mark's colour-4 square with an X in 14.
  static bool MarkedSwatch(int n, int y1) { return Px(18 * n + 468, y1) == 0 && CountIn(18 * n + 469, y1 + 1, 18 * n + 476, y1 + 8, 14) > 0; }
  // Samples the top left edge, the bottom right edge and the face just inside. On has edges 3 and
  // 2 around face 1; off has edges 2 and 3 around face 2. Rows 295 and 307 are fixed, so both
  // looks fit only controls in that strip.
  static bool OnLook(int x1, int x2) { return Px(x1, 295) == 3 && Px(x2, 307) == 2 && Px(x1 + 1, 296) == 1; }
  static bool OffLook(int x1, int x2) { return Px(x1, 295) == 2 && Px(x2, 307) == 3 && Px(x1 + 1, 296) == 2; }
};
}  // namespace

TEST_F(MainScreen, MatchesTheGoldenPicture) {
  std::string golden = std::string(ANSIMAL_TEST_DIR) + "/app/main_screen.png";
  std::string actual = std::string(ANSIMAL_TEST_DIR) + "/app/main_screen-actual.png";
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  // When the read fails, this run's picture is saved under its own name, the golden path stays
  // untouched, and FAIL leaves the test.
  if (!pc::ReadPngRgb(golden, expected, w, h)) {
    pc::WriteScreenPng(actual);
    FAIL() << "missing golden picture " << golden << "; this run's is " << actual;
  }
  // The size must hold before the loop, which indexes expected as y * 640 + x and would read past
  // the end of a smaller picture.
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 350);
  int mismatches = 0;
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++) mismatches += pc::ScreenColourRgb(pc::Vram[y][x]) != expected[y * 640 + x];
  if (mismatches) pc::WriteScreenPng(actual);
  EXPECT_EQ(mismatches, 0) << "see " << actual;
}

TEST_F(MainScreen, SwatchesShowTheirColoursAndTheMarksStandOnWhiteAndBlack) {
  for (int n = 0; n < 8; n++) {
    EXPECT_EQ(Px(18 * n + 466, 256), n + 7);
    EXPECT_EQ(Px(18 * n + 466, 281), n + 7);
    // Swatch 7 is filled with 14, the colour of the mark's X, so counting 14 can't tell whether it
    // is marked; the corner pixel of 0 does.
    EXPECT_EQ(MarkedSwatch(n, 257), n == 7) << n;
    EXPECT_EQ(MarkedSwatch(n, 272), n == 0) << n;
  }
  EXPECT_EQ(Px(591, 255), 2);  // the white swatch spans 591..606
  EXPECT_EQ(Px(606, 267), 3);
}

TEST_F(MainScreen, OnlyTheRightArrowAndTheInsertButtonAreOn) {
  EXPECT_TRUE(OffLook(465, 480));
  EXPECT_TRUE(OnLook(483, 498));
  EXPECT_TRUE(OffLook(501, 516));
  EXPECT_TRUE(OffLook(519, 534));
  EXPECT_TRUE(OnLook(542, 606));
}

TEST_F(MainScreen, LastTwoLegendBoxesAreEmpty) {
  for (int x1 : {240 + 52 + 40, 240 + 78 + 40}) {
    EXPECT_EQ(Px(x1, 334), 2);
    // Both corners are inclusive: 24 columns by 10 rows, all colour 0.
    EXPECT_EQ(CountIn(x1 + 1, 335, x1 + 24, 344, 0), 24 * 10);
  }
  EXPECT_LT(CountIn(40 + 1, 335, 40 + 24, 344, 0), 240) << "the F1 box shows its character";
}

TEST_F(MainScreen, BottomPanelHasItsThickEdge) {
  EXPECT_EQ(Px(300, 251), 2);
  EXPECT_EQ(Px(300, 252), 1);
  EXPECT_EQ(Px(300, 348), 3);
  EXPECT_EQ(Px(300, 349), 3);
  EXPECT_EQ(Px(639, 300), 3);
  EXPECT_EQ(Px(638, 300), 3);
  EXPECT_EQ(Px(0, 300), 2);
  EXPECT_EQ(Px(1, 300), 2);
  EXPECT_EQ(Px(300, 250), 7);
}

TEST_F(MainScreen, ControlsChangeTheirLooks) {
  // A copy of the whole framebuffer, so a single changed pixel anywhere fails the comparison.
  std::vector<uint8_t> before(&pc::Vram[0][0], &pc::Vram[0][0] + sizeof pc::Vram);
  SelectForeColor(7);  // already current: nothing changes
  EXPECT_EQ(std::vector<uint8_t>(&pc::Vram[0][0], &pc::Vram[0][0] + sizeof pc::Vram), before);
  SelectForeColor(2);
  SelectBackColor(4);
  EXPECT_TRUE(MarkedSwatch(2, 257));
  EXPECT_FALSE(MarkedSwatch(7, 257));
  EXPECT_TRUE(MarkedSwatch(4, 272));
  EXPECT_EQ(ForeColor, 2);
  EXPECT_EQ(BackColor, 4);
  // The button looks on while typing overwrites, so the off look goes with OverwriteFlag 0.
  ToggleInsert();
  EXPECT_TRUE(OffLook(542, 606));
  EXPECT_EQ(OverwriteFlag, 0);
  ToggleInsert();
  EXPECT_TRUE(OnLook(542, 606));
  ToggleAdvance(3);
  // Arrow 3 starts at 18 * 3 + 465 = 519.
  EXPECT_TRUE(OnLook(519, 534));
  EXPECT_EQ(AdvanceFlags[3], 1);
  // Level 0 means the pointer is shown: the redraws above must undo each hide they make.
  EXPECT_EQ(pc::VisibilityLevel(), 0);
}

TEST_F(MainScreen, PointerCannotReachTheScreensOuterPixels) {
  // The pointer is held to columns 2..637 and rows 1..348; (639, 0) comes back as (637, 1).
  struct Case {
    int x, y, expectX, expectY;
  } cases[] = {{0, 0, 2, 1}, {1, 349, 2, 348}, {639, 0, 637, 1}, {638, 349, 637, 348}};
  for (auto c : cases) {
    pc::HostPointerTo(c.x, c.y);
    int x, y;
    MousePos(x, y);
    EXPECT_EQ(x, c.expectX);
    EXPECT_EQ(y, c.expectY);
  }
}

TEST_F(MainScreen, CursorSpriteIsThePalettesMediumShade) {
  // Row 0, column 18 of the palette holds B1h in colour 3 on 4.
  EXPECT_EQ(CharPalette[18], 0xB1);
  int threes = CountIn(302, 257, 309, 264, 3), fours = CountIn(302, 257, 309, 264, 4);
  // The cell has 8 * 8 = 64 pixels, so this sum rules out a third colour, and the next two checks
  // rule out a solid cell.
  EXPECT_EQ(threes + fours, 64);
  EXPECT_GT(threes, 0);
  EXPECT_GT(fours, 0);
}
