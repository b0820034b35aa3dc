// Frames, Elite letters and text alignment on the marked block.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "canvas/canvas.h"
#include "commands/commands.h"
#include "commands/effects.h"
#include "support/menu_script.h"
#include "support/session.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"

using namespace session;
namespace hl = pc::headless;

namespace {
// Sets the program up without its main loop, so that a test can fill the planes, call a Cmd
// function directly and read the planes afterwards. SetUp runs anew before each TEST_F.
struct Effects : ::testing::Test {
  void SetUp() override {
    hl::Start();
    StartUp();
    MouseShow();
    MouseHide();
    hl::CursorToNow();
  }
};

// Sets the block's corners directly, with no drag. Both ends belong to the block: Mark(0, 0, 9, 0)
// covers ten cells.
void Mark(int x1, int y1, int x2, int y2) {
  BlockX1 = static_cast<uint16_t>(x1), BlockY1 = static_cast<uint16_t>(y1);
  BlockX2 = static_cast<uint16_t>(x2), BlockY2 = static_cast<uint16_t>(y2);
}

// Puts a run of cells into all three planes, which are indexed column first. Nothing is clipped,
// so the text must fit to the right of x.
void Write(int x, int y, const std::string& text, uint8_t fore = 7, uint8_t back = 0) {
  for (size_t i = 0; i < text.size(); i++) {
    CharPlane[x + i][y] = static_cast<uint8_t>(text[i]);
    ForePlane[x + i][y] = fore;
    BackPlane[x + i][y] = back;
  }
}

// Keeps code 0 as a byte of the result, so compare it with a std::string where a cell may hold 0.
std::string Read(int x, int y, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>(CharPlane[x + i][y]);
  return s;
}

// Answers the frame chooser with a press on a sample (1..4), or picks a palette character.
void ChooseFrame(int style) {
  // Pixel positions, indexed by style - 1. The input has to be scripted before CmdFrame is called,
  // because the command takes its answer from it.
  static const int sampleX[4] = {224, 255, 286, 224}, sampleY[4] = {135, 135, 135, 152};
  hl::Wait(15);
  if (style <= 4) {
    hl::Click(sampleX[style - 1], sampleY[style - 1]);
  } else {
    hl::Click(270, 152);
    hl::Wait(3);
    hl::Click(16 * 16 + 18, 260);  // the full block
  }
}
}  // namespace

// In a block one cell wide or high, several parts of the frame fall on the same cell, and the
// probe shows which one remains: the single cell at (9, 9) ends as 0xBC, the bottom-right corner.
TEST_F(Effects, FramesOfEveryShape) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, style;
    int probeX, probeY;
    uint8_t expected;
  } cases[] = {
      {"one row: bottom-left first", 2, 5, 6, 5, 1, 2, 5, 0xC8},
      {"one row: horizontal between", 2, 5, 6, 5, 1, 4, 5, 0xCD},
      {"one row: bottom-right last", 2, 5, 6, 5, 1, 6, 5, 0xBC},
      {"one column: top-right on top", 4, 2, 4, 6, 2, 4, 2, 0xB8},
      {"one column: vertical between", 4, 2, 4, 6, 2, 4, 4, 0xB3},
      {"one column: bottom-right below", 4, 2, 4, 6, 2, 4, 6, 0xBE},
      {"one cell", 9, 9, 9, 9, 1, 9, 9, 0xBC},
      {"column 0", 0, 0, 0, 3, 3, 0, 1, 0xBA},
      {"row 0", 0, 0, 5, 0, 4, 3, 0, 0xC4},
      {"ring: top-left", 10, 10, 14, 13, 4, 10, 10, 0xDA},
      {"ring: inside untouched", 10, 10, 14, 13, 4, 12, 11, 'i'},
      {"picked character on an edge", 10, 10, 14, 13, 5, 14, 12, 0xDB},
      {"picked character on a corner", 10, 10, 14, 13, 5, 10, 13, 0xDB},
  };
  for (const Case& c : cases) {
    ClearCanvas();
    // The field reaches column 15, one past the largest x2 (14), so the cell right of each block
    // holds a known 'i'. Its colours, 1 on 4, differ from the frame's 3 on 5.
    for (int y = 0; y < 16; y++) Write(0, y, std::string(16, 'i'), 1, 4);
    ForeColor = 3, BackColor = 5;
    CursorX = 30, CursorY = 20;
    Mark(c.x1, c.y1, c.x2, c.y2);
    ChooseFrame(c.style);
    CmdFrame();
    EXPECT_EQ(CharPlane[c.probeX][c.probeY], c.expected) << c.name;
    EXPECT_EQ(CharPlane[c.x2 + 1][c.y1], 'i') << c.name << ": nothing outside changes";
    EXPECT_EQ(CursorX, 30);
    EXPECT_EQ(CursorY, 20);
    // The cell inside the ring is not drawn, so it has no frame colours to check.
    if (c.expected != 'i') {
      EXPECT_EQ(ForePlane[c.probeX][c.probeY], 3) << "current colours";
      EXPECT_EQ(BackPlane[c.probeX][c.probeY], 5);
    }
    EXPECT_TRUE(BlockMarked());
  }
}

TEST_F(Effects, CancelledFrameDrawsNothing) {
  Mark(1, 1, 4, 4);
  hl::Wait(15);
  hl::Key(27, 1);
  CmdFrame();
  // A frame would have put its top-left corner here.
  EXPECT_EQ(CharPlane[1][1], Space);
}

TEST_F(Effects, PhaseThreeReplacesEveryLetterAndIsIdempotent) {
  Write(0, 0, "Zebra 2000", 2, 6);
  Mark(0, 0, 9, 0);
  CmdElite3();
  EXPECT_EQ(Read(0, 0, 10), "\x7A\xEE\xE1\xE2\xE0\x20\xFD\xF8\xF8\xF8");
  // The first pass leaves 0x7A, itself the letter z, so a second pass could show a change.
  CmdElite3();
  EXPECT_EQ(Read(0, 0, 10), "\x7A\xEE\xE1\xE2\xE0\x20\xFD\xF8\xF8\xF8");
  EXPECT_EQ(ForePlane[3][0], 2);
  EXPECT_EQ(BackPlane[3][0], 6);
}

// Each run resets the program, then does phase one on row 0 and phase two on row 1. The pinned
// strings hold for that order; the line is 38 + 42 = 80 cells long.
TEST_F(Effects, PhasesOneAndTwoSpareAa09AndGiveThePinnedLettersFromAFreshStart) {
  std::string line = "AaAa0909BbCcDdEeFfGgHh12345678QqRrSsTt" + std::string(42, '0');
  std::string results[2][2];
  for (int run = 0; run < 2; run++) {
    ResetProgramState();
    for (int y = 0; y < 2; y++) Write(0, y, line, 5, 1);
    Mark(0, 0, static_cast<int>(line.size()) - 1, 1);
    CmdElite1();
    results[run][0] = Read(0, 0, static_cast<int>(line.size()));
    Mark(0, 1, static_cast<int>(line.size()) - 1, 1);
    CmdElite2();
    results[run][1] = Read(0, 1, static_cast<int>(line.size()));
    EXPECT_EQ(ForePlane[9][0], 5);
    EXPECT_EQ(BackPlane[9][1], 1);
  }
  for (int phase = 0; phase < 2; phase++) {
    const std::string& r = results[0][phase];
    EXPECT_EQ(r.substr(0, 8), "AaAa0909") << "phase " << phase + 1;
    EXPECT_EQ(r, results[1][phase]) << "the same picture in every run";
  }
  // What a fresh start gives, pinned: the draws of the generator decide which cells change.
  const std::string zeros(42, '0');
  EXPECT_EQ(results[0][0], "AaAa0909bBCCDdEeFFGgHh12345678qqRrSstt" + zeros);
  // The literal is split after \x9B and \xFD because a hex escape would otherwise swallow the
  // following c or 3 as further digits.
  EXPECT_EQ(results[0][1], "AaAa0909bb\x9B" "cDdeEF\x9FggHh1\xFD" "345678QQ\xE2rS$Tt" + zeros);
}

// With an odd number of spare cells, centring puts the extra one on the right: three letters in
// six columns get one space before and two after.
TEST_F(Effects, AlignmentCases) {
  enum Which { Centre, Left, Right };
  struct Case {
    const char* name;
    Which which;
    int x1, x2;
    const char* before;  // columns x1.. of row 3
    const char* after;
  } cases[] = {
      {"centre a text that starts the block", Centre, 0, 5, "abc   ", " abc  "},
      {"centre with 2 before and 1 after", Centre, 0, 5, "  abc ", " abc  "},
      {"right with one trailing space", Right, 0, 5, "abcde ", " abcde"},
      {"left keeps inner spaces", Left, 0, 9, "   ab  cd ", "ab  cd    "},
      {"right", Right, 2, 9, "xy      ", "      xy"},
      {"spaces only", Centre, 0, 5, "      ", "      "},
      {"touching both edges", Centre, 0, 4, "a b c", "a b c"},
      {"code 0 at the edge is text", Right, 0, 5, "\x01  ab\xFF", "\x01  ab\xFF"},
      {"one column", Left, 4, 4, " ", " "},
  };
  // Indexed by Which, so the order must match the enum.
  void (*commands[3])() = {CmdCentre, CmdAlignLeft, CmdAlignRight};
  for (const Case& c : cases) {
    ClearCanvas();
    std::string before = c.before;
    // The table writes code 0 as \x01, since a real zero byte would end the C string there.
    if (before[0] == '\x01') before[0] = '\0';
    std::string after = c.after;
    if (after[0] == '\x01') after[0] = '\0';
    Write(c.x1, 3, before, 2, 3);
    Mark(c.x1, 3, c.x2, 3);
    commands[c.which]();
    EXPECT_EQ(Read(c.x1, 3, c.x2 - c.x1 + 1), after) << c.name;
  }
}

TEST_F(Effects, FreedCellsLoseTheirColoursUnlessTheRowStays) {
  Write(0, 3, " ab ", 2, 3);  // coloured spaces around the text
  Write(0, 4, "    ", 2, 3);  // a row of coloured spaces
  // Both rows are in one block, yet each is treated by its own content: row 3 moves its text, row
  // 4 has none to move.
  Mark(0, 3, 3, 4);
  CmdAlignLeft();
  EXPECT_EQ(Read(0, 3, 4), "ab  ");
  EXPECT_EQ(ForePlane[0][3], 2) << "the text keeps its colours";
  EXPECT_EQ(BackPlane[3][3], 0);
  EXPECT_EQ(BackPlane[2][4], 3) << "a row of spaces is left alone";
}

TEST(EffectsMenu, FrameEliteAndCentreFromTheMenu) {
  Begin();
  hl::Then([] {
    for (int x = 0; x < 5; x++) CharPlane[2 + x][3] = static_cast<uint8_t>("zebra"[x]);
  });
  hl::Drag(CellPx(1), CellPy(2), CellPx(9), CellPy(4));
  // The order matters: a frame drawn first would put characters on both edges of row 3, and
  // centring moves nothing in a row that touches both. The block is nine columns wide, so the five
  // letters land on columns 3 to 7.
  ChooseItem(EffectsMenu, 4, 5);  // Elite Txt Phase3
  ChooseItem(EffectsMenu, 6, 5);  // Text zentrieren
  ChooseItem(EffectsMenu, 0, 15);  // Einrahmen...
  hl::Key(13, 0x1C);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[1][2], 0xC9);
  EXPECT_EQ(CharPlane[9][4], 0xBC);
  std::string row;
  for (int x = 2; x <= 8; x++) row += static_cast<char>(CharPlane[x][3]);
  EXPECT_EQ(row, " \x7A\xEE\xE1\xE2\xE0 ");
  EXPECT_EQ(CursorX, 1);
  EXPECT_EQ(CursorY, 2);
}
