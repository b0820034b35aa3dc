// The mouse layer over the driver: strict click rectangles, button states, reset, pairing.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/mouse_driver.h"
#include "ui/mouse.h"
#include "ui/retrace.h"

namespace {
struct Mouse : ::testing::Test {
  void SetUp() override {
    pc::headless::Start();
    MouseReset();
  }
  // Applies host changes: one queued button change per retrace.
  void Settle() { WaitRetraces(4); }
};
}  // namespace

TEST_F(Mouse, ClickRectanglesAreStrict) {
  pc::HostButton(0, true);
  Settle();
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{10, 15, false}, {30, 15, false}, {20, 10, false}, {20, 20, false}, {11, 11, true}, {29, 19, true}};
  for (auto c : cases) {
    pc::HostPointerTo(c.x, c.y);
    EXPECT_EQ(MouseClickIn(10, 10, 30, 20, 1), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(Mouse, BothButtonsMatchNeitherLeftNorNothing) {
  pc::HostPointerTo(20, 15);
  pc::HostButton(0, true);
  pc::HostButton(1, true);
  Settle();
  EXPECT_EQ(MouseButtons(), 3);
  EXPECT_FALSE(MouseClickIn(10, 10, 30, 20, 1));
  EXPECT_FALSE(MouseClickIn(10, 10, 30, 20, 0));
  EXPECT_FALSE(MouseClickIn(10, 10, 30, 20, 2));
}

TEST_F(Mouse, ResetLeavesThePointerAtTheOriginAndHidden) {
  pc::HostPointerTo(300, 200);
  MouseShow();
  MouseReset();
  int x, y;
  MousePos(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(pc::PointerVisible());
}

TEST_F(Mouse, ShowNeverRaisesTheLevelAboveVisibleAndHidesNest) {
  MouseShow();
  MouseShow();
  EXPECT_EQ(pc::VisibilityLevel(), 0);
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(pc::PointerVisible());
  MouseShow();
  EXPECT_TRUE(pc::PointerVisible());
}

TEST_F(Mouse, LimitsConfineThePointer) {
  MouseLimits(2, 1, 637, 348);
  struct Case {
    int hostX, hostY, x, y;
  } cases[] = {{0, 0, 2, 1}, {639, 349, 637, 348}, {1, 349, 2, 348}, {320, 175, 320, 175}};
  for (auto c : cases) {
    pc::HostPointerTo(c.hostX, c.hostY);
    int x, y;
    MousePos(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(Mouse, ATapShorterThanAFrameIsSeenPressedForAFrame) {
  WaitRetrace();
  pc::HostButton(0, true);
  pc::HostButton(0, false);
  int pressedPolls = 0;
  uint64_t end = pc::headless::VirtualNow() + 3 * 14286;
  while (pc::headless::VirtualNow() < end) pressedPolls += MouseButtons() == 1;
  EXPECT_GT(pressedPolls, 0);
  EXPECT_EQ(MouseButtons(), 0);
}
