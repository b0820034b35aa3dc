// The Edit menu's block commands driven through the menu of the running editor.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "commands/block_commands.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
// The values are positions in the Edit menu, counted from 0: Cut is 2, Copy 3 and Paste 4. Delete
// is set to 6 because position 5 is not used here.
enum EditItem { MarkItem = 0, UnmarkItem, CutItem, CopyItem, PasteItem, DeleteItem = 6 };

void Edit(EditItem item) { ChooseItem(EditMenu, item, 12); }

// Sends Enter or Escape (27). The waits on both sides let the question appear before the key and
// close before the next input.
void Answer(bool ok) {
  hl::Wait(10);
  hl::Key(ok ? KeyEnter : 27, 0);
  hl::Wait(10);
}

// Cells (x, y) of a 4x3 area starting at (10, 10) hold distinct characters and colours.
void Paint() {
  hl::Then([] {
    for (int x = 10; x < 14; x++)
      for (int y = 10; y < 13; y++) {
        // Gives the letters A to L row by row: (11, 11) holds A + 5 and (13, 12) holds A + 11.
        CharPlane[x][y] = static_cast<uint8_t>('A' + (x - 10) + 4 * (y - 10));
        ForePlane[x][y] = static_cast<uint8_t>(x % 8);
        BackPlane[x][y] = static_cast<uint8_t>(y % 8);
      }
  });
}

void Drag(int x1, int y1, int x2, int y2) { hl::Drag(CellPx(x1), CellPy(y1), CellPx(x2), CellPy(y2)); }
}  // namespace

TEST(BlockCommands, MarkingThroughTheMenuOrdersTheCorners) {
  Begin();
  Edit(MarkItem);
  Answer(true);
  // The lower right corner is clicked first, so the result is ordered only if the command swaps
  // the corners.
  ClickCell(7, 8);
  Answer(true);
  ClickCell(2, 3);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(BlockX1, 2);
  EXPECT_EQ(BlockY1, 3);
  EXPECT_EQ(BlockX2, 7);
  EXPECT_EQ(BlockY2, 8);
}

TEST(BlockCommands, CancellingEitherQuestionLeavesNoBlock) {
  for (int cancelAt = 0; cancelAt < 2; cancelAt++) {
    Begin();
    // An old block is marked first, so cancelling has to remove it and not merely avoid making a
    // new one.
    Drag(1, 1, 3, 3);
    Edit(MarkItem);
    // Round 0 cancels the first question. Round 1 accepts it, clicks a corner and cancels the
    // second.
    Answer(cancelAt != 0);
    if (cancelAt == 1) {
      ClickCell(5, 5);
      Answer(false);
    }
    Screen shot;
    CaptureSettled(shot);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_FALSE(BlockMarked());
    EXPECT_EQ(BlockX1, NoMark);
    EXPECT_EQ(Pixel(shot, CellLeft(2) + 1, CellTop(2) + 1), 7) << "old highlight removed";
  }
}

TEST(BlockCommands, PasteBeforeAnyCutWritesOneZeroCell) {
  Begin();
  ClickCell(5, 5);
  Edit(PasteItem);
  ASSERT_EQ(RunEditor(), 0);
  // Before any copy the clipboard counts as one cell with code 0, which is not the blank. The
  // neighbour staying blank shows that just one column is written.
  EXPECT_EQ(CharPlane[5][5], 0);
  EXPECT_EQ(ForePlane[5][5], 0);
  EXPECT_EQ(CharPlane[6][5], Space);
}

TEST(BlockCommands, CutAndPasteMovesTheCellsWithTheirColours) {
  Begin();
  Paint();
  Drag(10, 10, 13, 12);
  Edit(CutItem);
  ClickCell(30, 20);
  Edit(PasteItem);
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[30][20], 'A');
  // The far corner (13, 12) lands at (30 + 3, 20 + 2), with colours 13 % 8 = 5 and 12 % 8 = 4.
  EXPECT_EQ(CharPlane[33][22], 'A' + 11);
  EXPECT_EQ(ForePlane[33][22], 13 % 8);
  EXPECT_EQ(BackPlane[33][22], 12 % 8);
  for (int y = 10; y <= 12; y++)
    for (int x = 10; x <= 13; x++) {
      EXPECT_EQ(CharPlane[x][y], Space) << x << "," << y << ": the cut cell is a blank";
      EXPECT_EQ(ForePlane[x][y], 0) << x << "," << y << ": in colour 0 on 0";
      EXPECT_EQ(BackPlane[x][y], 0) << x << "," << y;
      EXPECT_EQ(AttrPlane[x][y], NoAttrs) << x << "," << y;
    }
  EXPECT_FALSE(BlockMarked());
  EXPECT_EQ(Pixel(shot, CellLeft(12) + 2, CellTop(11) + 2), 7) << "the cut area shows empty";
  EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{30, 20}}));
}

TEST(BlockCommands, PasteAtTheEdgesWritesOnlyWhatFits) {
  Begin();
  Paint();
  Drag(10, 10, 13, 12);
  Edit(CopyItem);
  ClickCell(78, 28);
  Edit(PasteItem);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[78][28], 'A');
  // Only 2 by 2 cells fit from (78, 28), so the last one written comes from (11, 11).
  EXPECT_EQ(CharPlane[79][29], 'A' + 5);
  // The planes reach past the shown area, so an overrun would land in cells that can be checked.
  EXPECT_EQ(CharPlane[80][28], Space) << "nothing beyond column 79";
  EXPECT_EQ(CharPlane[78][30], Space) << "nothing beyond row 29";
  EXPECT_EQ(CharPlane[10][10], 'A') << "copy leaves the canvas";
}

TEST(BlockCommands, CopyThenDeleteALargerBlockThenPastePastesTheCopy) {
  Begin();
  Paint();
  Drag(10, 10, 11, 10);
  Edit(CopyItem);
  // Deleting a larger block must leave the clipboard and its size alone.
  Drag(10, 10, 13, 12);
  Edit(DeleteItem);
  ClickCell(0, 0);
  Edit(PasteItem);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'A');
  EXPECT_EQ(CharPlane[1][0], 'B');
  EXPECT_EQ(CharPlane[2][0], Space);
  EXPECT_EQ(CharPlane[0][1], Space);
  EXPECT_EQ(CharPlane[12][12], Space);
  // These are last indices, not sizes: two columns give 1, one row gives 0.
  EXPECT_EQ(ClipLastX, 1);
  EXPECT_EQ(ClipLastY, 0);
}

TEST(BlockCommands, CommandsWithoutABlockChangeNothing) {
  // Mark and Paste are left out because they act without a block.
  for (EditItem item : {UnmarkItem, CutItem, CopyItem, DeleteItem}) {
    Begin();
    Paint();
    // The cursor stands on a painted cell, so a command that fell back to the cursor cell would be
    // noticed.
    ClickCell(11, 11);
    Screen before, after;
    hl::Wait(3);
    CaptureAt(before);
    Edit(item);
    CaptureAt(after);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(after, before) << item;
    EXPECT_EQ(CharPlane[11][11], 'A' + 5);
  }
}
