// Text, bars and console cells, drawn a whole glyph row at a time, against a plain pixel-by-pixel
// drawing of the same calls on a copy of the screen: every glyph, colours, positions cut by
// each edge. The copy must come out byte for byte the same as the framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "pc/vga.h"
#include "ui/console.h"
#include "ui/graphics.h"

namespace {
constexpr int W = pc::ScreenWidth, H = pc::ScreenHeight;

// The reference: a copy of the screen, drawn one pixel at a time with a clip test for each.
struct Plain {
  std::vector<uint8_t> px;
  Plain() : px(&pc::Vram[0][0], &pc::Vram[0][0] + W * H) {}
  void Put(int x, int y, int colour) {
    if (x >= 0 && x < W && y >= 0 && y < H) px[y * W + x] = static_cast<uint8_t>(colour & 0x0F);
  }
  void Bar(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++) Put(x, y, colour);
  }
  void Text(int x, int y, const std::string& s, int colour) {
    for (size_t k = 0; k < s.size(); k++)
      for (int row = 0; row < 8; row++)
        for (int col = 0; col < 8; col++)
          if (pc::Font8x8[uint8_t(s[k])][row] & (0x80 >> col)) Put(x + 8 * int(k) + col, y + row, colour);
  }
  void ConsoleCell(int col, int row, uint8_t ch, int colour) {
    for (int y = 0; y < ConsoleCellHeight; y++)
      for (int x = 0; x < 8; x++)
        Put((col - 1) * 8 + x, (row - 1) * ConsoleCellHeight + y, (pc::Font8x14[ch][y] & (0x80 >> x)) ? colour : 0);
  }
  // Index of the first pixel that differs from the framebuffer, -1 when none does; only in the
  // rows from y0 to y1 where given.
  int FirstDifference(int y0 = 0, int y1 = H - 1) const {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, H - 1);
    if (y0 > y1) return -1;
    const uint8_t* fb = &pc::Vram[0][0];
    auto d = std::mismatch(px.begin() + y0 * W, px.begin() + (y1 + 1) * W, fb + y0 * W);
    return d.first == px.begin() + (y1 + 1) * W ? -1 : static_cast<int>(d.first - px.begin());
  }
};

void Noise(unsigned seed) {
  std::mt19937 random(seed);
  for (auto& row : pc::Vram)
    for (uint8_t& p : row) p = static_cast<uint8_t>(random() & 0x0F);
}

// Glyph positions: inside, on each edge, each corner, just off the screen.
struct Spot {
  int x, y;
};
constexpr Spot Spots[] = {{100, 100}, {0, 0},     {632, 342}, {-3, 50},   {636, 50}, {300, -5},
                          {300, 346}, {-7, -7},   {637, 347}, {-8, 10},   {640, 10}, {10, 350},
                          {10, -8},   {-100, -3}, {635, 345}, {633, 200}, {-1, 343}};
constexpr int Colours[] = {0, 7, 9, 15, 0x13};  // 0x13: only the low four bits count

struct TextDrawing : ::testing::Test {
  void SetUp() override {
    pc::headless::Start();
    SetGraphMode(1);
    ConsoleReset();
    Noise(1);
  }
};
}  // namespace

TEST_F(TextDrawing, EveryGlyphInEveryColourAtEveryEdgeMatchesThePlainDrawing) {
  Plain plain;
  for (int colour : Colours)
    for (const Spot& s : Spots)
      for (int ch = 0; ch < 256; ch++) {
        std::string text(1, static_cast<char>(ch));
        SetColor(colour);
        OutTextXY(s.x, s.y, text);
        plain.Text(s.x, s.y, text, colour);
        int d = plain.FirstDifference(s.y - 1, s.y + 8);
        ASSERT_EQ(d, -1) << "glyph " << ch << " colour " << colour << " at " << s.x << "," << s.y
                         << ": first difference at pixel " << d % W << "," << d / W;
      }
  EXPECT_EQ(plain.FirstDifference(), -1);
}

TEST_F(TextDrawing, LongTextsRunningOffEitherSideMatchThePlainDrawing) {
  std::string all;
  for (int ch = 0; ch < 256; ch++) all += static_cast<char>(ch);
  Plain plain;
  for (const Spot& s : Spots) {
    std::string text = all.substr(static_cast<size_t>(s.x + 400) % 256) + all;
    SetColor(s.x & 0x0F);
    OutTextXY(s.x - 300, s.y, text);
    plain.Text(s.x - 300, s.y, text, s.x & 0x0F);
    ASSERT_EQ(plain.FirstDifference(), -1) << s.x << "," << s.y;
  }
}

TEST_F(TextDrawing, BarsClippedOrSwappedMatchThePlainDrawing) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{10, 10, 17, 17},   {17, 17, 10, 10},   {-10, -10, 5, 5},  {630, 340, 700, 400},
                        {-50, 100, 700, 100}, {200, -50, 200, 400}, {640, 0, 700, 10}, {0, 350, 10, 360},
                        {-20, -20, -1, -1}, {639, 349, 639, 349}, {5, 5, 5, 5}};
  Plain plain;
  int colour = 0;
  for (const Case& c : cases) {
    colour = (colour + 5) & 0x0F;
    SetFillStyle(SolidFill, colour);
    Bar(c.x1, c.y1, c.x2, c.y2);
    plain.Bar(c.x1, c.y1, c.x2, c.y2, colour);
    ASSERT_EQ(plain.FirstDifference(), -1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(TextDrawing, CellRowsMatchABarAndATextPerCellAndKeepTheCurrentColours) {
  std::mt19937 random(7);
  Plain plain;
  SetColor(3);
  SetFillStyle(SolidFill, 4);
  for (const Spot& s : Spots)
    for (int count : {1, 80, 83}) {
      std::vector<uint8_t> chars(count), inks(count), papers(count);
      for (int k = 0; k < count; k++) {
        chars[k] = static_cast<uint8_t>(random());
        inks[k] = static_cast<uint8_t>(random() & 0x1F);  // the high bit shows the masking
        papers[k] = static_cast<uint8_t>(random() & 0x1F);
      }
      int x = s.x - (count > 1 ? 8 * (s.x % 3) : 0);
      PaintTextCells(x, s.y, chars.data(), inks.data(), papers.data(), count);
      for (int k = 0; k < count; k++) {
        plain.Bar(x + 8 * k, s.y, x + 8 * k + 7, s.y + 7, papers[k]);
        plain.Text(x + 8 * k, s.y, std::string(1, static_cast<char>(chars[k])), inks[k]);
      }
      int d = plain.FirstDifference();
      ASSERT_EQ(d, -1) << count << " cells at " << x << "," << s.y << ": first difference at pixel " << d % W
                       << "," << d / W;
    }
  EXPECT_EQ(GetColor(), 3);
  Bar(0, 0, 0, 0);
  EXPECT_EQ(pc::Vram[0][0], 4);
}

TEST_F(TextDrawing, ConsoleCellsOfEveryGlyphAndColourMatchThePlainDrawing) {
  Plain plain;
  const Spot cells[] = {{1, 1}, {80, 25}, {40, 13}, {1, 25}, {80, 1}};
  for (int colour : {0, 7, 14, 15})
    for (const Spot& c : cells)
      for (int ch = 0; ch < 256; ch++) {
        if (ch == 7 || ch == 8 || ch == 10 || ch == 13) continue;  // they move, not draw
        TextColor(colour);
        GotoXY(c.x, c.y);
        ConsoleWriteChar(static_cast<uint8_t>(ch));
        plain.ConsoleCell(c.x, c.y, static_cast<uint8_t>(ch), colour);
        int top = (c.y - 1) * ConsoleCellHeight;
        ASSERT_EQ(plain.FirstDifference(top - 1, top + ConsoleCellHeight), -1) << "glyph " << ch << " colour " << colour << " in cell " << c.x
                                               << "," << c.y;
      }
  EXPECT_EQ(plain.FirstDifference(), -1);
}
