// Where the screen sits in a window of a given size, and which screen pixel a window point hits.
#include <gtest/gtest.h>

#include "hosts/view_rect.h"

using pc::ViewMode;

TEST(ViewRect, LayoutIsCentredInTheModesShape) {
  struct Case {
    int outW, outH;
    ViewMode mode;
    pc::ViewRect dest;
    // In the 4:3 cases these are the whole multiples of 640 and 350 that fit in dest, but at least
    // 1: 1440x1080 gives 2 and 3, 466x350 gives 1 and 1.
    int prescaleX, prescaleY;
  };
  // Fractions are dropped: 700 rows at 4:3 are 933 columns wide, and half of the 347 left over is
  // 173. Square pixels grow by whole factors only, so 1000x1000 still shows 640x350.
  const Case cases[] = {
      {1280, 960, ViewMode::Monitor43, {0, 0, 1280, 960}, 2, 2},
      {1920, 1080, ViewMode::Monitor43, {240, 0, 1440, 1080}, 2, 3},
      {1280, 700, ViewMode::Monitor43, {173, 0, 933, 700}, 1, 2},
      {640, 350, ViewMode::Monitor43, {87, 0, 466, 350}, 1, 1},
      {640, 350, ViewMode::SquarePixels, {0, 0, 640, 350}, 1, 1},
      {1280, 960, ViewMode::SquarePixels, {0, 130, 1280, 700}, 1, 1},
      {1920, 1080, ViewMode::SquarePixels, {0, 15, 1920, 1050}, 1, 1},
      {1000, 1000, ViewMode::SquarePixels, {180, 325, 640, 350}, 1, 1},
      {320, 200, ViewMode::SquarePixels, {0, 12, 320, 175}, 1, 1},  // too small: scaled down
  };
  for (const Case& c : cases) {
    pc::ViewLayout l = pc::LayoutView(c.outW, c.outH, c.mode);
    // The checks below carry no message of their own; this names the failing case for them.
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << " mode " << static_cast<int>(c.mode));
    EXPECT_EQ(l.dest.x, c.dest.x);
    EXPECT_EQ(l.dest.y, c.dest.y);
    EXPECT_EQ(l.dest.w, c.dest.w);
    EXPECT_EQ(l.dest.h, c.dest.h);
    EXPECT_EQ(l.prescaleX, c.prescaleX);
    EXPECT_EQ(l.prescaleY, c.prescaleY);
  }
}

TEST(ViewRect, WindowOpensTwiceTheScreenWideWhereTheDesktopHasRoom) {
  struct Case {
    int deskW, deskH;
    ViewMode mode;
    int w, h;
  };
  // On a 700-row desktop the 4:3 window shrinks to 933x700, while the square one, whose 1280
  // columns don't fit in 1024, drops to 640x350.
  const Case cases[] = {
      {1920, 1080, ViewMode::Monitor43, 1280, 960},
      {1366, 700, ViewMode::Monitor43, 933, 700},
      {1920, 1080, ViewMode::SquarePixels, 1280, 700},
      {1024, 700, ViewMode::SquarePixels, 640, 350},
  };
  for (const Case& c : cases) {
    int w, h;
    pc::PreferredWindowSize(c.deskW, c.deskH, c.mode, w, h);
    EXPECT_EQ(w, c.w) << c.deskW << "x" << c.deskH;
    EXPECT_EQ(h, c.h) << c.deskW << "x" << c.deskH;
  }
}

TEST(ViewRect, WindowPointsMapToTheScreenPixelUnderThem) {
  struct Case {
    // The point is in window units but the layout in output pixels, and on HiDPI the two sizes
    // differ.
    int wx, wy, winW, winH, outW, outH;
    ViewMode mode;
    int sx, sy;
  };
  // Point 11,21 in a 640x350 window with 1280x700 output is output pixel 22,42, and halved it is
  // screen pixel 11,21 again. In the 1920x1080 cases the picture covers columns 240 to 1679, so
  // 100 clamps to 0 and 1900 to 639.
  const Case cases[] = {
      {5, 7, 640, 350, 640, 350, ViewMode::SquarePixels, 5, 7},        // 1:1
      {639, 349, 640, 350, 640, 350, ViewMode::SquarePixels, 639, 349},
      {11, 21, 1280, 700, 1280, 700, ViewMode::SquarePixels, 5, 10},
      {11, 21, 640, 350, 1280, 700, ViewMode::SquarePixels, 11, 21},   // HiDPI: 2 pixels a point
      {640, 480, 1280, 960, 1280, 960, ViewMode::Monitor43, 320, 175},
      {1279, 959, 1280, 960, 1280, 960, ViewMode::Monitor43, 639, 349},
      {320, 240, 640, 480, 1280, 960, ViewMode::Monitor43, 320, 175},  // HiDPI
      {100, 540, 1920, 1080, 1920, 1080, ViewMode::Monitor43, 0, 175}, // in the left bar: clamped
      {1900, 0, 1920, 1080, 1920, 1080, ViewMode::Monitor43, 639, 0},
      {-20, 2000, 1280, 960, 1280, 960, ViewMode::Monitor43, 0, 349},
  };
  for (const Case& c : cases) {
    int sx, sy;
    pc::WindowPointToScreen(c.wx, c.wy, c.winW, c.winH, c.outW, c.outH, c.mode, sx, sy);
    EXPECT_EQ(sx, c.sx) << c.wx << "," << c.wy << " in " << c.winW << "x" << c.winH;
    EXPECT_EQ(sy, c.sy) << c.wx << "," << c.wy << " in " << c.winW << "x" << c.winH;
  }
}
