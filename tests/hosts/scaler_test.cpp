// The CPU scaler: a frame changed in some rows and scaled only in the output rows that show
// them must come out as the whole new frame scaled, in both modes and at awkward sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "hosts/scaler.h"

namespace {
using Screen = uint8_t[pc::ScreenHeight][pc::ScreenWidth];

// The fixed seed makes the same picture on every run, and the modulo keeps each pixel a valid
// index into a table of FrameColours entries.
void Noise(Screen& s, unsigned seed) {
  std::mt19937 random(seed);
  for (auto& row : s)
    for (uint8_t& px : row) px = static_cast<uint8_t>(random() % pc::FrameColours);
}

// Takes no mode or colours: these come from the last ScalerSetup, which must have been made for
// the same w and h.
std::vector<uint32_t> ScaleAll(const Screen& s, int w, int h) {
  // A pixel that neither call below writes keeps this filler, which is neither black nor one of
  // the colours the second test expects.
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0x12345678);
  pc::FillBorders(out.data(), w);
  pc::ScaleRows(s, out.data(), w, {0, h - 1});
  return out;
}
}  // namespace

TEST(Scaler, ChangedRowsScaledAloneMatchTheWholeFrameScaled) {
  struct Case {
    int w, h;
    pc::ViewMode mode;
  };
  const Case cases[] = {{1280, 960, pc::ViewMode::Monitor43}, {1280, 960, pc::ViewMode::SquarePixels},
                        {1000, 700, pc::ViewMode::Monitor43}, {1601, 1199, pc::ViewMode::Monitor43},
                        {700, 300, pc::ViewMode::SquarePixels}, {333, 250, pc::ViewMode::Monitor43}};
  struct Change {
    int first, last;
  };
  const Change changes[] = {{0, 0}, {349, 349}, {57, 59}, {0, 349}, {120, 135}};
  uint32_t colours[pc::FrameColours];
  // The odd multiplier gives each index a colour of its own (1 is 0x0D1F2B, 2 is 0x1A3E56), so a
  // wrong index shows.
  for (int c = 0; c < pc::FrameColours; c++) colours[c] = static_cast<uint32_t>(c * 0x0D1F2B) & 0xFFFFFF;
  static Screen before, after;
  for (const Case& c : cases)
    for (const Change& ch : changes) {
      pc::ScalerSetup(c.w, c.h, c.mode, colours, {16, 8, 0, 0xFF000000});
      Noise(before, 1);
      std::memcpy(after, before, sizeof after);
      Screen fresh;
      Noise(fresh, 2);
      for (int y = ch.first; y <= ch.last; y++) std::memcpy(after[y], fresh[y], pc::ScreenWidth);
      std::vector<uint32_t> out = ScaleAll(before, c.w, c.h);
      // The buffer still holds the old frame, so if OutputRowsShowing leaves out a row that shows
      // the change, its stale pixels fail the comparison.
      pc::ScaleRows(after, out.data(), c.w, pc::OutputRowsShowing(ch.first, ch.last));
      EXPECT_EQ(out, ScaleAll(after, c.w, c.h)) << c.w << "x" << c.h << " rows " << ch.first << ".." << ch.last;
    }
}

TEST(Scaler, SquarePixelsRepeatEachPixelAndBlackSurroundsThePicture) {
  uint32_t colours[pc::FrameColours];
  // Counting from c + 1 keeps 0 out of the table, so a picture pixel can't pass for the black
  // border.
  for (int c = 0; c < pc::FrameColours; c++) colours[c] = 0x010101u * static_cast<uint32_t>(c + 1);
  // Twice 640x350 is 1280x700, which leaves 20 pixels each way and so a margin of 10 on each side.
  pc::ScalerSetup(1300, 720, pc::ViewMode::SquarePixels, colours, {16, 8, 0, 0});
  static Screen s;
  Noise(s, 3);
  std::vector<uint32_t> out = ScaleAll(s, 1300, 720);
  pc::ViewRect d = pc::ScalerDest();
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 10);
  for (int y = 0; y < 720; y++)
    for (int x = 0; x < 1300; x++) {
      bool inside = x >= d.x && x < d.x + 1280 && y >= d.y && y < d.y + 700;
      // Columns 10 and 11 both show screen column 0, and 1289, the last one inside, shows 639.
      uint32_t want = inside ? colours[s[(y - d.y) / 2][(x - d.x) / 2]] : 0;
      ASSERT_EQ(out[static_cast<size_t>(y) * 1300 + x], want) << x << "," << y;
    }
}
