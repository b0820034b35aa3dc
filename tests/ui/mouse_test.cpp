// The mouse layer over the driver: strict click rectangles, button states, reset, pairing.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/headless.h"
#include "pc/mouse_driver.h"
#include "ui/mouse.h"
#include "ui/retrace.h"

namespace {
// Feeds pointer and button changes in from the host side and reads them back through the mouse
// layer. Pointer moves can be read at once, but button changes are queued and applied at retraces,
// so tests wait or poll over several frames before judging buttons. Time is the host's virtual
// clock. MouseReset in SetUp gives each test a hidden pointer at the origin.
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
  // The button stays down for the whole loop, so only the position decides each case.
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
  // The state must equal the wanted value; it is not tested bit by bit. 3 contains both 1 and 2
  // but matches neither.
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
  // Level 0 means visible, and the second show adds nothing to it. The two hides below therefore
  // need exactly two shows to undo.
  EXPECT_EQ(pc::VisibilityLevel(), 0);
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(pc::PointerVisible());
  MouseShow();
  EXPECT_TRUE(pc::PointerVisible());
}

TEST_F(Mouse, LimitsConfineThePointer) {
  // The limits themselves can be reached, and each axis is held on its own: (1, 349) becomes (2,
  // 348).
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
  // Starting right after a retrace puts press and release into the same frame, the case where a
  // tap could be lost.
  WaitRetrace();
  pc::HostButton(0, true);
  pc::HostButton(0, false);
  int pressedPolls = 0;
  // 14286 microseconds is one frame at 70 Hz. The loop contains no wait, so it ends only because
  // polling itself moves the virtual clock.
  uint64_t end = pc::headless::VirtualNow() + 3 * 14286;
  while (pc::headless::VirtualNow() < end) pressedPolls += MouseButtons() == 1;
  EXPECT_GT(pressedPolls, 0);
  EXPECT_EQ(MouseButtons(), 0);
}

// Every sample over a few retraces after the host changes, as the program would poll.
static std::vector<int> ButtonsSeen(int retraces) {
  std::vector<int> seen;
  uint64_t end = pc::headless::VirtualNow() + retraces * 14286;
  while (pc::headless::VirtualNow() < end) {
    int b = MouseButtons();
    // Stores a state only when it differs from the last one, so polls of 0, 0, 1, 1, 0 give {0, 1,
    // 0} however many fit in a frame.
    if (seen.empty() || seen.back() != b) seen.push_back(b);
  }
  return seen;
}

TEST_F(Mouse, ChangesOfDifferentButtonsInOneBatchApplyTogether) {
  struct Change {
    int button;
    bool down;
  };
  struct Case {
    const char* what;
    std::vector<Change> batch;
    std::vector<int> seen;  // the button states the polls go through, in order
  } cases[] = {
      {"both pressed", {{0, true}, {1, true}}, {0, 3}},
      {"right then left", {{1, true}, {0, true}}, {0, 3}},
      {"both pressed, left released again", {{0, true}, {1, true}, {0, false}}, {0, 3, 2}},
      {"a tap of one button", {{0, true}, {0, false}}, {0, 1, 0}},
      {"a tap of each", {{0, true}, {1, true}, {0, false}, {1, false}}, {0, 3, 0}},
  };
  for (const Case& c : cases) {
    // A case may end with buttons still down, so each one starts from a fresh host.
    pc::headless::Start();
    MouseReset();
    WaitRetrace();
    // Changes are applied together until a button comes up a second time. Left down, right down,
    // left up gives 3 at one retrace and 2 at a later one.
    for (Change ch : c.batch) pc::HostButton(ch.button, ch.down);
    EXPECT_EQ(ButtonsSeen(4), c.seen) << c.what;
  }
}

TEST_F(Mouse, BothReleasedTogetherNeverLeaveOneAlone) {
  pc::HostButton(0, true);
  pc::HostButton(1, true);
  Settle();
  pc::HostButton(1, false);
  pc::HostButton(0, false);
  // Were the releases applied one by one, a lone left button would show as {3, 1, 0} and could
  // count as a click.
  EXPECT_EQ(ButtonsSeen(4), (std::vector<int>{3, 0}));
}
