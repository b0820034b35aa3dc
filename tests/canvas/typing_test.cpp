// Typing through the real main loop: insert and overwrite, the moves after a character, the
// editing keys, and row deletion, checked in the planes and on the screen.
#include <gtest/gtest.h>

#include "app/main_screen.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "ui/mouse.h"
#include "canvas/typing.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
constexpr uint8_t Enter = 0x0D, Backspace = 0x08;

// Queues the write for its place in the script, so nothing changes until RunEditor runs. Only the
// pointer is captured: the text must still exist then, as a literal does.
void FillRow(int y, const char* text) {
  hl::Then([y, text] {
    for (int x = 0; text[x]; x++) CharPlane[x][y] = static_cast<uint8_t>(text[x]);
  });
}

std::string RowText(int y, int n) {
  std::string s;
  for (int x = 0; x < n; x++) s += static_cast<char>(CharPlane[x][y]);
  return s;
}
}  // namespace

TEST(Typing, OverwriteAtTheLastCellMovesToTheStartOfTheLastRow) {
  Begin();
  // There is no row below this one, so the cursor wraps to column 0 but stays on row 29.
  ClickCell(79, 29);
  hl::Type("A");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[79][29], 'A');
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 29);
}

TEST(Typing, InsertModeShiftsTheRestOfTheRowRight) {
  Begin();
  FillRow(3, "ABCDEFGH");
  // The insert pushes this Z off the row, and the blank from column 78 takes its place.
  hl::Then([] { CharPlane[79][3] = 'Z'; });
  PressExtended(ScanInsert);
  ClickCell(2, 3);
  hl::Type("x");
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(RowText(3, 9), "ABxCDEFGH");
  EXPECT_EQ(CharPlane[79][3], Space) << "the old column 79 is lost";
  EXPECT_EQ(CursorX, 3);
  EXPECT_EQ(CursorY, 3);
  EXPECT_EQ(OverwriteFlag, 0);
  EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{3, 3}})) << "only the cursor mark";
}

TEST(Typing, EditingKeysAtTheEdges) {
  // Extended keys carry ch 0 and are told apart by scan. The end position shows the wrap between
  // rows: left from (0, 4) gives (79, 3), while right from (79, 29) has no next row and gives (0,
  // 29).
  struct Case {
    const char* name;
    int startX, startY;
    bool insert;
    uint8_t ch, scan;
    int endX, endY;
  } cases[] = {
      {"backspace in overwrite at the origin", 0, 0, false, Backspace, 0x0E, 79, 0},
      {"backspace in insert at column 0", 0, 3, true, Backspace, 0x0E, 79, 2},
      {"up at row 0", 5, 0, false, 0, ScanUp, 5, 0},
      {"down at row 29", 5, 29, false, 0, ScanDown, 5, 29},
      {"enter on row 29", 7, 29, false, Enter, 0x1C, 0, 29},
      {"left at column 0", 0, 4, false, 0, ScanLeft, 79, 3},
      {"right at the last cell", 79, 29, false, 0, ScanRight, 0, 29},
      {"delete at column 79", 79, 6, false, 0, ScanDelete, 79, 6},
  };
  for (const Case& c : cases) {
    Begin();
    // Marks column 79 in every row, since the backward moves land there and Delete works there.
    // The colours differ from the blank's 0 so that clearing and keeping them can be told apart.
    hl::Then([] {
      for (int y = 0; y < 30; y++) {
        CharPlane[79][y] = '#';
        ForePlane[79][y] = 2;
        BackPlane[79][y] = 5;
      }
    });
    if (c.insert) PressExtended(ScanInsert);
    ClickCell(c.startX, c.startY);
    hl::Key(c.ch, c.scan);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(CursorX, c.endX) << c.name;
    EXPECT_EQ(CursorY, c.endY) << c.name;
    if (c.scan == ScanDelete) {
      // Delete at the last column has nothing to pull in from the right, so the cell becomes a
      // blank with both colours 0.
      EXPECT_EQ(CharPlane[79][6], Space);
      EXPECT_EQ(ForePlane[79][6], 0);
      EXPECT_EQ(BackPlane[79][6], 0);
    } else if (c.ch == Backspace && !c.insert) {
      EXPECT_EQ(CharPlane[79][0], Space) << c.name;
      EXPECT_EQ(BackPlane[79][0], 5) << "colours are kept";
      // Background 5 would show as 12. The cell is painted black while its plane keeps the colour.
      EXPECT_EQ(pc::Vram[CellTop(0) + 3][CellLeft(79) + 3], 7) << "the cell shows black";
    } else {
      // Row 2 is where Backspace in insert mode lands from (0, 3): the cursor moves back, but the
      // character there stays.
      EXPECT_EQ(CharPlane[79][2], '#') << c.name << ": no cell changes";
    }
  }
}

TEST(Typing, FunctionKeysTypeTheirCharactersInTheCurrentColours) {
  Begin();
  // Swatches lie 18 pixels apart from x 470: foreground 3 is at x 524, background 4 at x 542 in
  // the row below.
  hl::Click(18 * 3 + 470, 260);  // foreground yellow
  hl::Click(18 * 4 + 470, 275);  // background blue
  ClickCell(10, 10);
  PressExtended(0x3F);  // F5
  PressExtended(0x3B);  // F1
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[10][10], 0xDB);
  EXPECT_EQ(ForePlane[10][10], 3);
  EXPECT_EQ(BackPlane[10][10], 4);
  EXPECT_EQ(CharPlane[11][10], '/');
}

TEST(Typing, CtrlYDeletesTheCursorRowOnlyWithoutLockKeys) {
  Begin();
  hl::Then([] {
    // The letters repeat after 26 rows, so rows 27, 28 and 29 hold b, c and d. One deletion moves
    // c to row 27 and d to row 28; if a press with a lock bit also deleted, row 0 would hold c or
    // later.
    for (int y = 0; y < 30; y++) CharPlane[0][y] = static_cast<uint8_t>('a' + y % 26);
  });
  ClickCell(4, 0);
  PressCtrl(25, 0x2C);
  hl::Key(25, 0x2C, pc::ShiftCtrl | pc::NumLockOn);  // with Num Lock: nothing
  hl::Key(25, 0x2C, pc::ShiftCtrl | pc::InsertOn);   // nor with the insert state on
  ClickCell(4, 29);
  PressCtrl(25, 0x2C);
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'b');
  EXPECT_EQ(CharPlane[0][27], 'c');
  EXPECT_EQ(CharPlane[0][28], 'd') << "the old row 29 moved up";
  EXPECT_EQ(CharPlane[0][29], Space) << "deleting the blank last row changes nothing else";
  EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{4, 29}}));
}

// Alt with keypad digits hands the program a code with scan code 0; the canvas takes it only
// where it takes the same code from the keyboard.
TEST(Typing, AltCodesTypeOnlyTheCodesTheKeyboardTypes) {
  struct Case {
    uint8_t code;
    bool typed;
  } cases[] = {{'A', true}, {0x81, true}, {0xB0, true}, {0xE1, true}, {0x01, false},
               {0x7F, false}, {0xB1, false}, {0xDB, false}, {0xFF, false}};
  for (const Case& c : cases) {
    Begin();
    ClickCell(5, 5);
    hl::Key(c.code, 0);
    ASSERT_EQ(RunEditor(), 0);
    // A refused code must leave both the blank and the cursor column 5 untouched.
    EXPECT_EQ(CharPlane[5][5], c.typed ? c.code : Space) << int(c.code);
    EXPECT_EQ(CursorX, c.typed ? 6 : 5) << int(c.code);
  }
  Begin();  // 8 and 13 are Backspace and Enter
  ClickCell(5, 5);
  // The cursor stands at column 7 after these two. Code 8 blanks the b and steps back to 6, then
  // code 13 goes to column 0 of row 6.
  hl::Type("ab");
  hl::Key(8, 0);
  hl::Key(13, 0);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[5][5], 'a');
  EXPECT_EQ(CharPlane[6][5], Space);
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 6);
}

TEST(Typing, PointerIsHiddenOnlyInsideTheWindowAroundTheCursorCell) {
  pc::headless::Start();
  StartUp();
  MouseShow();
  CursorX = 20, CursorY = 10;  // the cell's top-left pixel is (160, 90)
  // The points lie on both sides of each edge: the pointer is hidden for x from 141 to 189 and y
  // from 61 to 109, and both conditions must hold.
  struct Case {
    int x, y;
    bool hidden;
  } cases[] = {{141, 61, true}, {140, 61, false}, {189, 109, true}, {190, 100, false},
               {150, 60, false}, {150, 110, false}, {178, 92, true}, {208, 92, false}};
  for (auto c : cases) {
    pc::HostPointerTo(c.x, c.y);
    HidePointerNearCursor();
    EXPECT_EQ(PointerHidden == 1, c.hidden) << c.x << "," << c.y;
    EXPECT_EQ(pc::PointerVisible(), !c.hidden);
    // Shows the pointer again so that the next case does not start with it hidden.
    if (PointerHidden) MouseShow();
  }
}

TEST(Typing, PointerNearTheCursorIsShownAgainAfterTyping) {
  // With the cursor in cell (20, 10) these give pointer x 178, inside the hiding window, and 208,
  // outside it.
  for (int dx : {10, 40}) {
    Begin();
    ClickCell(20, 10);
    hl::Move(CellLeft(20) + 8 + dx, CellTop(10) + 2);
    hl::Wait(2);
    hl::Type("abc");
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(pc::VisibilityLevel(), 0) << dx;
  }
}

// A paste through the window or a burst of typing comes faster than the buffer holds.
TEST(Typing, ABurstOfKeysAtOnceLosesNone) {
  const std::string text = "Ein langer Satz, auf einmal getippt: 0123456789 abcdefghijklmn";
  ASSERT_EQ(text.size(), 62u);
  Begin();
  ClickCell(0, 0);
  // Every key gets the same script time because nothing advances the script between them.
  for (char c : text) hl::KeyAt(hl::Cursor(), {static_cast<uint8_t>(c), 0});
  hl::Wait(2 * text.size());  // each key's pass waits for a retrace
  ASSERT_EQ(RunEditor(), 0);
  // Reads one cell past the 62 characters, so a key delivered twice would show as well as a lost
  // one.
  EXPECT_EQ(RowText(0, 63), text + " ");
  EXPECT_EQ(CursorX, 62);
}
