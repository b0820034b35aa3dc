// The console on the graphics screen and the console library's key reads.
#include <gtest/gtest.h>

#include <vector>

#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/vga.h"
#include "ui/console.h"
#include "ui/graphics.h"

namespace {
// Writes text and reads keys on a headless PC, then checks the framebuffer, cursor, key buffer and
// speaker log. SetUp starts the host first, since the graphics mode and the console reset work on
// its screen. Cursor positions count from 1, while framebuffer rows and columns count from 0.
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
  // Column 25 starts at pixel (25 - 1) * 8 = 192 and row 5 at (5 - 1) * 14 = 56. The bar of colour
  // 9 would show through wherever the cell is not fully painted.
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
  // Columns after each code: a 11, b 12, backspace 11, c 12, return 1, d 2, line feed still 2 but
  // on row 4, e 3, bell 3.
  ConsoleWrite("ab\bc\rd\ne\a");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
}

TEST_F(Console, ReadKeyGivesZeroThenTheScanCodeForKeysWithoutCharacter) {
  // A keystroke with character 0 takes two reads; 'x' takes one, and its scan code 2Dh is never
  // handed out.
  pc::PushKeystroke({0, 0x48});
  pc::PushKeystroke({'x', 0x2D});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
}

// The bell sounds as the BIOS sounds it: 896 Hz for 31/64 s, and writing goes on after it.
TEST_F(Console, BellBeepsAShortToneAndWaitsItOut) {
  struct Case {
    const char* name;
    int toneBefore;
    std::vector<int> tones;  // what the speaker is told, in order
  } cases[] = {
      {"silent before", 0, {896, 0}},
      {"a tone on before plays on", 440, {896, 440}},
  };
  for (const Case& c : cases) {
    pc::headless::Start();
    ConsoleReset();
    if (c.toneBefore) Sound(c.toneBefore);
    uint64_t start = pc::headless::VirtualNow();
    // Sound may already have logged the earlier tone, so only entries from here on belong to the
    // bell.
    size_t logged = pc::headless::Tones().size();
    GotoXY(1, 1);
    ConsoleWrite("a\ab");
    std::vector<int> tones;
    for (size_t i = logged; i < pc::headless::Tones().size(); i++) tones.push_back(pc::headless::Tones()[i].hz);
    EXPECT_EQ(tones, c.tones) << c.name;
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(pc::headless::Tones()[logged + 1].micros - pc::headless::Tones()[logged].micros, 484000u) << c.name;
    EXPECT_GE(pc::headless::VirtualNow() - start, 484000u) << c.name;
    EXPECT_EQ(WhereX(), 3) << c.name;
    EXPECT_EQ(pc::SpeakerFrequency(), c.toneBefore) << c.name;
  }
}
