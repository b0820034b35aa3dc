// The main loop's mouse dispatch: placing the cursor, marking blocks by dragging, the palette,
// the right button, and a long mixed session that must leave the pointer visible.
#include <gtest/gtest.h>

#include <random>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "canvas/canvas.h"
#include "canvas/typing.h"
#include "pc/mouse_driver.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

// Drives the whole editor with scripted input: after Begin, each test queues clicks, keys, waits
// and screen captures, and RunEditor then plays them through the real main loop. The expectations
// therefore stand after RunEditor, when the canvas globals hold the final state and the shot holds
// the screen as it was at its place in the script. Comparing a shot with the planes finds stray
// marks, since only the cursor's cell may differ.
TEST(MainLoop, ClickPlacesTheCursorAndShowsItsPosition) {
  Begin();
  ClickCell(12, 3);
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CursorX, 12);
  EXPECT_EQ(CursorY, 3);
  EXPECT_FALSE(BlockMarked());
  EXPECT_TRUE(StatusShows(shot, "(12| 3)"));
  EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{12, 3}}));
}

// The first case drags up and to the left, from (10, 5) to (3, 2): the block's corners must come
// out sorted as (3, 2)-(10, 5), while the cursor stays at (10, 5), where the button went down.
TEST(MainLoop, DraggingMarksAnOrderedBlockAndLeavesTheCursorOnTheAnchor) {
  struct Case {
    int fromX, fromY, toX, toY;
    int x1, y1, x2, y2;
  } cases[] = {
      {10, 5, 3, 2, 3, 2, 10, 5},
      {1, 1, 6, 4, 1, 1, 6, 4},
  };
  for (auto c : cases) {
    Begin();
    hl::Drag(CellPx(c.fromX), CellPy(c.fromY), CellPx(c.toX), CellPy(c.toY));
    Screen shot;
    CaptureSettled(shot);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(BlockX1, c.x1);
    EXPECT_EQ(BlockY1, c.y1);
    EXPECT_EQ(BlockX2, c.x2);
    EXPECT_EQ(BlockY2, c.y2);
    EXPECT_EQ(CursorX, c.fromX);
    EXPECT_EQ(CursorY, c.fromY);
    // The block shows in the selection colour, the band is gone, one cursor mark.
    EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{c.fromX, c.fromY}}));
    // Looks at the cell where the drag ended, because the anchor's cell carries the cursor mark.
    EXPECT_EQ(Pixel(shot, CellLeft(c.toX) + 1, CellTop(c.toY) + 1), 1) << "selection colour";
  }
}

// The drag is spelled out in steps with waits between them, so that the loop sees the pointer at
// (8, 7) and has a larger block to shrink before it returns to (5, 5).
TEST(MainLoop, DraggingBackOntoTheAnchorMarksOneCell) {
  Begin();
  hl::Move(CellPx(5), CellPy(5));
  hl::Wait(1);
  hl::Press();
  hl::Wait(2);
  hl::Move(CellPx(8), CellPy(7));
  hl::Wait(2);
  hl::Move(CellPx(5), CellPy(5));
  hl::Wait(2);
  hl::Release();
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(BlockX1, 5);
  EXPECT_EQ(BlockX2, 5);
  EXPECT_EQ(BlockY1, 5);
  EXPECT_EQ(BlockY2, 5);
}

TEST(MainLoop, DraggingOutOfTheCanvasKeepsTheCornerInTheEdgeRows) {
  // The drags end below and above the canvas rows. With the anchor in row 15, the held corner is
  // the lower one in the first case and the upper one in the second.
  struct Case {
    int toY, row;
  } cases[] = {{340, 29}, {3, 0}};
  for (auto c : cases) {
    Begin();
    hl::Drag(CellPx(20), CellPy(15), CellPx(30), c.toY);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(c.row == 29 ? BlockY2 : BlockY1, c.row);
  }
}

TEST(MainLoop, PressInTheCanvasRemovesTheOldHighlightFirst) {
  Begin();
  hl::Drag(CellPx(1), CellPy(1), CellPx(4), CellPy(3));
  ClickCell(20, 20);
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_FALSE(BlockMarked());
  // Cell (2, 2) lies inside the old block (1, 1)-(4, 3) and away from the new click, so colour 7
  // there shows that the highlight was taken off.
  EXPECT_EQ(Pixel(shot, CellLeft(2) + 1, CellTop(2) + 1), 7);
}

// The left click first puts the cursor at (6, 6), so a right press that acted at (30, 20) would
// show as a moved cursor.
TEST(MainLoop, RightButtonChangesNothing) {
  Begin();
  ClickCell(6, 6);
  hl::Move(CellPx(30), CellPy(20));
  hl::Wait(1);
  hl::Press(1);
  hl::Wait(10);
  hl::Release(1);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CursorX, 6);
  EXPECT_EQ(CursorY, 6);
  EXPECT_FALSE(BlockMarked());
  EXPECT_EQ(CharPlane[30][20], Space);
}

TEST(MainLoop, PaletteTypesItsCharacterLikeAKey) {
  Begin();
  PressExtended(ScanInsert);                 // insert mode
  hl::Click(18 * 1 + 470, 300);              // right off
  hl::Click(18 * 3 + 470, 300);              // down on
  ClickCell(7, 7);
  // The character lands in (7, 7), and with right off and down on the cursor then steps to (7, 8).
  hl::Click(16 * 16 + 18, 11 * 0 + 260);     // row 0, column 16: the full block
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[7][7], 0xDB);
  EXPECT_EQ(CursorX, 7);
  EXPECT_EQ(CursorY, 8);
  EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{7, 8}})) << "one cursor mark, never two";
}

// Swatches repeat every 18 pixels from x = 465. The first click, at 506, aims at swatch 2, so that
// a final 0 must come from the second; that one, at 481, is still two pixels short of swatch 1 at
// 483.
TEST(MainLoop, SwatchGapBelongsToTheSwatchOnItsLeft) {
  Begin();
  hl::Click(18 * 2 + 465 + 5, 260);
  hl::Click(481, 260);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(ForeColor, 0);
}

TEST(MainLoop, LongMixedSessionEndsWithThePointerVisibleAndTheCursorInside) {
  Begin();
  // The fixed seed replays the same session on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
  const uint8_t scans[] = {ScanLeft, ScanRight, ScanUp, ScanDown, ScanInsert, ScanDelete, 0x3B, 0x40};
  for (int i = 0; i < 300; i++) {
    switch (pick(6)) {
      case 0:
        hl::Type(std::string(1, static_cast<char>('a' + pick(26))));
        break;
      case 1:
        PressExtended(scans[pick(8)]);
        break;
      case 2:
        hl::Key(pick(2) ? 0x0D : 0x08, 0);
        break;
      case 3:
        hl::Click(pick(640), 10 + pick(240));
        break;
      case 4:
        hl::Click(12 + pick(590), 256 + pick(52));
        break;
      default:
        // The end point may lie anywhere on the screen, also outside the canvas, unlike the start,
        // which stays between y = 10 and 249.
        hl::Drag(pick(640), 10 + pick(240), pick(640), pick(350));
        break;
    }
  }
  ASSERT_EQ(RunEditor(), 0);
  // Level 0 means that hides and shows balanced over the whole session; one hide too many would
  // leave the pointer invisible.
  EXPECT_EQ(pc::VisibilityLevel(), 0);
  EXPECT_LT(CursorX, 80);
  EXPECT_LT(CursorY, 30);
}

// Both buttons pressed and released in the same instants, on something a left press would act on.
TEST(MainLoop, BothButtonsAtOnceAnswerNoDialogRunNoItemAndTakeNoCorner) {
  // No wait separates the two presses or the two releases, so the loop finds both buttons down
  // together and not the left one alone first.
  auto both = [](int x, int y) {
    hl::Move(x, y);
    hl::Wait(2);
    hl::Press(0);
    hl::Press(1);
    hl::Wait(3);
    hl::Release(0);
    hl::Release(1);
    hl::Wait(3);
  };
  struct Case {
    const char* what;
    void (*open)();  // brings up what the press is aimed at
    int x, y;        // where the press goes
    void (*close)();  // ends what is still open
    // Cases that must leave no block simply omit these corners and get NoMark.
    uint16_t x1 = NoMark, y1 = NoMark, x2 = NoMark, y2 = NoMark;  // the block left marked
  } cases[] = {
      {"the quit box's OK", [] { ChooseItem(FileMenu, 6); }, 260, 135, [] { Answer(KeyEsc); }},
      {"the File menu's Neu", [] { hl::Click(20, 5); hl::Wait(3); }, 30, 15, [] { hl::Click(400, 200); }},
      // The corners come from the clicks after the press of both.
      {"a block corner", [] { ChooseItem(EditMenu, 0); Answer(KeyEnter); }, CellPx(20), CellPy(10),
       [] {
         // Had the press of both been taken as a corner, the block would involve (20, 10) instead
         // of running from (30, 12) to (35, 14).
         ClickCell(30, 12);
         Answer(KeyEnter);
         ClickCell(35, 14);
       },
       30, 12, 35, 14},
      {"the canvas", [] {}, CellPx(20), CellPy(10), [] {}},
  };
  for (const Case& c : cases) {
    Begin();
    // Four letters leave the cursor in column 4 of row 0. The later '!' lands there only if the
    // press neither quit the editor nor moved the cursor, and the surviving "Bi" shows that the
    // picture was not cleared.
    hl::Type("Bild");
    c.open();
    both(c.x, c.y);
    c.close();
    hl::Wait(10);
    hl::Type("!");
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(std::string(1, CharPlane[0][0]) + char(CharPlane[1][0]), "Bi") << c.what;
    EXPECT_EQ(CharPlane[4][0], '!') << c.what << ": the editor runs on, the cursor where typing left it";
    EXPECT_EQ(BlockX1, c.x1) << c.what;
    EXPECT_EQ(BlockY1, c.y1) << c.what;
    EXPECT_EQ(BlockX2, c.x2) << c.what;
    EXPECT_EQ(BlockY2, c.y2) << c.what;
  }
}

// A press is taken where it happened, and before a key that came after it, wherever in a
// retrace period the two came: the host's events are spread over the period by microseconds,
// and the idle program wakes at the first of them, as in a window.
TEST(MainLoop, APressActsWhereAndWhenItCameWhateverFollowsItWithinMilliseconds) {
  constexpr uint64_t Ms = 1000;
  struct Case {
    const char* what;
    void (*script)();  // press at the cursor, what follows 3 ms later, the release
    void (*check)();
  } cases[] = {
      {"a press, then a move: the block is anchored at the press",
       [] {
         hl::Move(CellPx(10), CellPy(5));
         hl::Press();
         hl::Later(3 * Ms);
         hl::Move(CellPx(3), CellPy(2));
         hl::Wait(3);
         hl::Release();
       },
       [] {
         EXPECT_EQ(BlockX1, 3);
         EXPECT_EQ(BlockY1, 2);
         EXPECT_EQ(BlockX2, 10);
         EXPECT_EQ(BlockY2, 5);
         EXPECT_EQ(CursorX, 10);
         EXPECT_EQ(CursorY, 5);
       }},
      {"a short click on the palette, then a move onto the canvas: the character is typed",
       [] {
         hl::Move(16 * 16 + 18, 260);  // row 0, column 16: the full block
         hl::Press();
         hl::Later(3 * Ms);
         hl::Release();
         hl::Move(CellPx(30), CellPy(20));
       },
       [] {
         EXPECT_EQ(CharPlane[7][7], 0xDB);
         EXPECT_EQ(CursorX, 8);
         EXPECT_EQ(CursorY, 7);
       }},
      {"a press, then a key: the key is typed where the press put the cursor",
       [] {
         hl::Move(CellPx(12), CellPy(3));
         hl::Press();
         hl::Later(3 * Ms);
         hl::Key('a', 0x1E);
         hl::Wait(2);
         hl::Release();
       },
       [] {
         EXPECT_EQ(CharPlane[12][3], 'a');
         EXPECT_EQ(CharPlane[7][7], Space);
         EXPECT_EQ(CursorX, 13);
         EXPECT_EQ(CursorY, 3);
       }},
  };
  for (const Case& c : cases)
    for (uint64_t offset = 0; offset < 14 * Ms; offset += 1300) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(offset) + " us into the period");
      Begin();
      hl::WakeOnInput();
      ClickCell(7, 7);
      hl::Wait(2);
      hl::Later(offset);
      c.script();
      hl::Wait(5);
      ASSERT_EQ(RunEditor(), 0);
      c.check();
    }
}
