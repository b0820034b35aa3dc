// The generated VGA fonts: every code has a picture, and the block characters, whose pixels an
// artist relies on to join cells, fill exactly their part of the cell.
#include <gtest/gtest.h>

#include "pc/font.h"

namespace {

template <int H>
bool Blank(const uint8_t (&glyph)[H]) {
  for (uint8_t row : glyph)
    if (row) return false;
  return true;
}

TEST(Font, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  for (int code = 0; code < 256; code++) {
    bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(Blank(pc::Font8x8[code]), blank) << "8x8 code " << code;
    EXPECT_EQ(Blank(pc::Font8x14[code]), blank) << "8x14 code " << code;
  }
}

TEST(Font, BlocksFillTheirPartOfTheCell) {
  struct Case {
    uint8_t Code;
    uint8_t Top, Bottom;  // row byte in the upper and the lower half
  };
  const Case cases[] = {{0xDB, 0xFF, 0xFF}, {0xDF, 0xFF, 0x00}, {0xDC, 0x00, 0xFF},
                        {0xDD, 0xF0, 0xF0}, {0xDE, 0x0F, 0x0F}};
  for (const Case& c : cases) {
    for (int y = 0; y < 8; y++) EXPECT_EQ(pc::Font8x8[c.Code][y], y < 4 ? c.Top : c.Bottom) << int(c.Code) << " 8x8 row " << y;
    for (int y = 0; y < 14; y++) EXPECT_EQ(pc::Font8x14[c.Code][y], y < 7 ? c.Top : c.Bottom) << int(c.Code) << " 8x14 row " << y;
  }
}

TEST(Font, DoubleLinesMeetAtTheCellEdges) {
  // ═ reaches both side edges, ║ both the top and the bottom, as the box pieces join up.
  auto row = [](int y) { return pc::Font8x8[0xCD][y]; };
  int full = 0;
  for (int y = 0; y < 8; y++) full += row(y) == 0xFF;
  EXPECT_EQ(full, 2);
  EXPECT_NE(pc::Font8x14[0xBA][0], 0);
  EXPECT_NE(pc::Font8x14[0xBA][13], 0);
}

}  // namespace
