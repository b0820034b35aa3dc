// The console on the graphics screen and the console library's key reads.
#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "ui/console.h"
#include "ui/graphics.h"

namespace {
struct Console : ::testing::Test {
  void SetUp() override {
    pc::headless::Start();
    SetGraphMode(1);
    ConsoleReset();
  }
};
}  // namespace

TEST_F(Console, WritingReplacesTheWholeCell) {
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, 639, 349);
  TextColor(14);
  GotoXY(25, 5);
  ConsoleWrite("H ");
  const uint8_t* glyph = pc::Font8x14[uint8_t('H')];
  for (int row = 0; row < 14; row++)
    for (int col = 0; col < 8; col++) {
      EXPECT_EQ(pc::Vram[56 + row][192 + col], (glyph[row] & (0x80 >> col)) ? 14 : 0);
      EXPECT_EQ(pc::Vram[56 + row][200 + col], 0) << "a space erases its cell";
    }
  EXPECT_EQ(pc::Vram[70][192], 9);
  EXPECT_EQ(WhereX(), 27);
}

TEST_F(Console, ControlCodesMoveInsteadOfDrawing) {
  GotoXY(10, 3);
  ConsoleWrite("ab\bc\rd\ne\a");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(Console, ReadKeyGivesZeroThenTheScanCodeForKeysWithoutCharacter) {
  pc::PushKeystroke({0, 0x48});
  pc::PushKeystroke({'x', 0x2D});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
}
