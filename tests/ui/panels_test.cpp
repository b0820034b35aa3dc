// Panels, the zoom geometry and the saved background of a dialog.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/headless.h"
#include "pc/keyboard.h"
#include "pc/vga.h"
#include "ui/graphics.h"
#include "ui/panels.h"

// Checks how a dialog is built and removed: zoom outlines grow, the panel is drawn, and closing
// restores the saved background. There is no fixture, so each test that touches the screen or keys
// starts the host itself, while the outline geometry is plain arithmetic and needs no host. Panel
// corners are inclusive.
TEST(Panels, BlackPanelIsAPlainRectangle) {
  pc::headless::Start();
  SetGraphMode(1);
  SetFillStyle(SolidFill, 3);
  Bar(0, 0, 100, 100);
  Panel3D(10, 10, 20, 20, 7, 7, 7);
  for (int y = 10; y <= 20; y++)
    for (int x = 10; x <= 20; x++) EXPECT_EQ(pc::Vram[y][x], 7);
  EXPECT_EQ(pc::Vram[9][10], 3);
}

TEST(Panels, EdgeColoursMeetAtTheCornersAsDrawn) {
  pc::headless::Start();
  SetGraphMode(1);
  Panel3D(10, 10, 20, 20, 2, 1, 3);
  EXPECT_EQ(pc::Vram[10][10], 2);  // top-left
  EXPECT_EQ(pc::Vram[20][10], 2);  // bottom-left
  EXPECT_EQ(pc::Vram[10][20], 3);  // top-right
  EXPECT_EQ(pc::Vram[20][20], 3);  // bottom-right
  EXPECT_EQ(pc::Vram[15][15], 1);
  // Drawing a panel changes the current colour: it is left at the right edge's colour, so callers
  // must set their own afterwards.
  EXPECT_EQ(GetColor(), 3);
}

TEST(Panels, ZoomStepsAndOutlines) {
  struct Case {
    int x1, y1, x2, y2;
    int sl, sr, st, sb;
  } cases[] = {
      {200, 100, 400, 150, 19, 19, 4, 4},
      {200, 100, 400, 165, 19, 19, 5, 5},
      {20, 80, 620, 230, 59, 59, 14, 14},
      {1, 82, 639, 201, 62, 62, 10, 11},
  };
  // Step 0 is the innermost outline, and the four numbers are how far each side moves per step.
  // Sides can differ: from 82 to 201 the top moves 10 and the bottom 11.
  for (auto c : cases) {
    ZoomOutline o = ZoomOutlineOf(c.x1, c.y1, c.x2, c.y2, 1);
    ZoomOutline first = ZoomOutlineOf(c.x1, c.y1, c.x2, c.y2, 0);
    EXPECT_EQ(first.x1 - o.x1, c.sl);
    EXPECT_EQ(o.x2 - first.x2, c.sr);
    EXPECT_EQ(first.y1 - o.y1, c.st);
    EXPECT_EQ(o.y2 - first.y2, c.sb);
  }
  // Four steps of 19 and 4 lead from inner to outer: 295 - 76 = 219, 120 - 16 = 104, 305 + 76 =
  // 381, 130 + 16 = 146.
  ZoomOutline inner = ZoomOutlineOf(200, 100, 400, 150, 0), outer = ZoomOutlineOf(200, 100, 400, 150, 4);
  EXPECT_EQ((std::vector<int>{inner.x1, inner.y1, inner.x2, inner.y2}), (std::vector<int>{295, 120, 305, 130}));
  EXPECT_EQ((std::vector<int>{outer.x1, outer.y1, outer.x2, outer.y2}), (std::vector<int>{219, 104, 381, 146}));
}

TEST(Panels, ZoomOpenDrawsOneOutlinePerRetraceAndTinyRectanglesNotAtAll) {
  pc::headless::Start();
  SetGraphMode(1);
  uint64_t start = pc::headless::VirtualNow();
  ZoomOpen(200, 100, 400, 150, 2, 3);
  uint64_t elapsed = pc::headless::VirtualNow() - start;
  // Five outlines, steps 0 to 4, take five retraces. The first wait may begin partway through a
  // frame, hence more than four frames and at most five.
  EXPECT_GT(elapsed, 4 * 14285u);
  EXPECT_LT(elapsed, 5 * 14286u + 1);
  EXPECT_EQ(pc::Vram[104][219], 2);
  start = pc::headless::VirtualNow();
  // Only 8 pixels wide, so it neither draws nor waits; (14, 25) is its centre.
  ZoomOpen(10, 10, 18, 40, 2, 3);
  EXPECT_EQ(pc::headless::VirtualNow(), start);
  EXPECT_EQ(pc::Vram[25][14], 0);
}

TEST(Panels, CloseDialogPutsBackExactlyWhatWasThere) {
  pc::headless::Start();
  SetGraphMode(1);
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++) pc::Vram[y][x] = static_cast<uint8_t>((x ^ y) & 15);
  std::vector<uint8_t> before(&pc::Vram[0][0], &pc::Vram[0][0] + sizeof pc::Vram);
  // The background has to be saved before anything is drawn, and CloseDialog gets the same 165 so
  // that it restores the same area.
  OpenDialogArea(165);
  ZoomOpen(200, 100, 400, 165, 2, 3);
  Panel3D(200, 100, 400, 165, 2, 1, 3);
  CloseDialog(165);
  std::vector<uint8_t> after(&pc::Vram[0][0], &pc::Vram[0][0] + sizeof pc::Vram);
  EXPECT_EQ(after, before);
  EXPECT_EQ(SaveUnder.Block, nullptr);
}

// A box must not be answered by keys typed before it opened, held ones included.
TEST(Panels, FlushKeysEmptiesTheBufferAndWhatTheHostHeldForIt) {
  pc::headless::Start();
  // Twenty more keys than the buffer holds, so the host keeps the rest back. Emptying only the
  // buffer would let those move in and answer the box.
  for (int n = 0; n < pc::TypeAheadSize + 20; n++) pc::PushKeystroke({'a', 0x1E});
  FlushKeys();
  EXPECT_FALSE(pc::BiosKeyWaiting());
}
