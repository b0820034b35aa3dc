// Undo and redo in the running editor: every kind of step taken back with Ctrl+Z and done again
// with Ctrl+Shift+Z, compared on the whole screen, the planes, the cursor and the block marks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_screen.h"
#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/typing.h"
#include "canvas/undo.h"
#include "hosts/headless/headless.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
constexpr uint8_t CtrlZ = 0x1A, ScanZ = 0x2C;

// What an undo must give back: the screen and the picture with the cursor and the marks.
struct State {
  Screen screen;
  uint8_t ch[CanvasCols][CanvasRows], fore[CanvasCols][CanvasRows], back[CanvasCols][CanvasRows];
  uint8_t attrs[CanvasCols][CanvasRows];
  // In the order cursor x, cursor y, then block x1, y1, x2, y2. Differences reports the index, so
  // "mark 2" is BlockX1.
  uint16_t marks[6];
};

// Only queues the snapshot. The State is captured by reference, so it must outlive RunEditor and
// holds nothing useful before that call. The wait lets the loop finish handling the keys queued
// earlier.
void Take(State& s) {
  hl::Wait(3);
  hl::Then([&s] {
    s.screen = Capture();
    // The sizes are those of the planes, so the arrays in State must keep the same dimensions.
    std::memcpy(s.ch, CharPlane, sizeof CharPlane);
    std::memcpy(s.fore, ForePlane, sizeof ForePlane);
    std::memcpy(s.back, BackPlane, sizeof BackPlane);
    std::memcpy(s.attrs, AttrPlane, sizeof AttrPlane);
    uint16_t m[6] = {CursorX, CursorY, BlockX1, BlockY1, BlockX2, BlockY2};
    std::memcpy(s.marks, m, sizeof m);
  });
}

// Differences as text, so a failure says what differs.
std::string Differences(const State& a, const State& b) {
  std::string d;
  if (a.screen != b.screen) {
    // Both screens are indexed up to the size of the first, so the two must have equal length: a
    // caller that shortens one has to shorten the other. The first index is turned into a
    // position: with a width of 640, index 1290 is reported as (10|2).
    int n = 0, first = -1;
    for (size_t i = 0; i < a.screen.size(); i++)
      if (a.screen[i] != b.screen[i]) {
        if (first < 0) first = static_cast<int>(i);
        n++;
      }
    d += "screen: " + std::to_string(n) + " pixels, first at (" + std::to_string(first % pc::ScreenWidth) + "|" +
         std::to_string(first / pc::ScreenWidth) + "); ";
  }
  if (std::memcmp(a.ch, b.ch, sizeof a.ch) || std::memcmp(a.fore, b.fore, sizeof a.fore) ||
      std::memcmp(a.back, b.back, sizeof a.back) || std::memcmp(a.attrs, b.attrs, sizeof a.attrs))
    d += "planes; ";
  for (int i = 0; i < 6; i++)
    if (a.marks[i] != b.marks[i])
      d += "mark " + std::to_string(i) + ": " + std::to_string(a.marks[i]) + " vs " + std::to_string(b.marks[i]) + "; ";
  return d;
}

void PressUndo(uint8_t locks = 0) { hl::Key(CtrlZ, ScanZ, pc::ShiftCtrl | locks); }
// Undo and redo send the same character and scan code; only the left Shift bit tells them apart.
// Lock bits are added to the shift state, not sent as keys.
void PressRedo(uint8_t locks = 0) { hl::Key(CtrlZ, ScanZ, pc::ShiftCtrl | pc::ShiftLeft | locks); }

// Row 0 picks the foreground, any other row the background. Swatch(1, 4) clicks at (542, 275).
void Swatch(int row, int colour) { hl::Click(18 * colour + 470, row == 0 ? 260 : 275); }

// A small coloured picture typed through the loop: two rows of text in three colour pairs,
// then bold and blink on its cells in every combination, as a file would have set them.
void Picture() {
  // Needs Begin first, as everything here is queued for that session. The steps it leaves in the
  // undo history are why tests that count steps take a starting count.
  ClickCell(2, 3);
  Swatch(0, 2);
  Swatch(1, 4);
  hl::Type("Zebra 2000 abc");
  ClickCell(1, 4);
  Swatch(0, 6);
  Swatch(1, 0);
  hl::Type("quick brown fox");
  ClickCell(4, 5);
  // Only the foreground changes here; background 0 stays from the row before.
  Swatch(0, 3);
  hl::Type("1a2b");
  hl::Then([] {
    // The sum modulo 4 runs through the values 0 to 3 along each row, shifted by one from row to
    // row.
    for (int x = 0; x < 20; x++)
      for (int y = 3; y <= 5; y++) AttrPlane[x][y] = static_cast<uint8_t>((x + y) % 4);
  });
}

// A fresh session on the picture with the cursor in its first row.
void BeginOnPicture() {
  Begin();
  Picture();
  // The first word starts at column 2, so the cursor stands on its r and typing there replaces a
  // coloured character.
  ClickCell(5, 3);
}

void MarkBlock(int x1, int y1, int x2, int y2) {
  hl::Drag(CellPx(x1), CellPy(y1), CellPx(x2), CellPy(y2));
  hl::Wait(2);
}

// Each letter is a name line, the width 4, the height 2 and then two rows of four characters. The
// numbers have to match the rows that follow.
const char* const FourWide =
    ">A\r\n4\r\n2\r\nAAAA\r\naaaa\r\n>B\r\n4\r\n2\r\nBBBB\r\nbbbb\r\n>C\r\n4\r\n2\r\nCCCC\r\ncccc\r\n";
// Red on blue for the first line, green on black for the second, then a reset. The H ends up in
// cell (0, 0), which the start file test checks.
const char* const SmallAnsi = "\x1B[31m\x1B[44mHallo\r\n\x1B[32m\x1B[40m  Welt\r\n\x1B[0m\r\n";

struct Undo : ::testing::Test {
  ScratchFolder folder{"undo"};
  void SetUp() override {
    // The temporary stream closes at the end of the statement, so the file is complete before an
    // editor session reads it. Binary mode keeps the line ends as written.
    std::ofstream(folder.Host("vier.chr"), std::ios::binary) << FourWide;
    std::ofstream(folder.Host("bild.ans"), std::ios::binary) << SmallAnsi;
  }
};
}  // namespace

TEST_F(Undo, EveryKindOfStepGoesBackAndForthExactly) {
  // The prelude sets the cursor, the block or the insert mode before the first snapshot. The step
  // must amount to exactly one undo step, however many keys and dialogs it takes, because a single
  // Ctrl+Z has to reverse it.
  struct Case {
    const char* name;
    std::function<void()> prelude, step;
  } cases[] = {
      {"typed character", [] { ClickCell(5, 3); }, [] { hl::Type("x"); }},
      {"typed character in insert mode inside a block",
       [] {
         PressExtended(ScanInsert);
         MarkBlock(3, 3, 9, 4);
       },
       [] { hl::Type("y"); }},
      {"F-key", [] { ClickCell(8, 4); }, [] { PressExtended(ScanF1 + 4); }},
      {"Backspace", [] { ClickCell(6, 3); }, [] { hl::Key(KeyBackspace, 0x0E); }},
      {"Backspace in insert mode",
       [] {
         PressExtended(ScanInsert);
         ClickCell(6, 3);
       },
       [] { hl::Key(KeyBackspace, 0x0E); }},
      {"Delete", [] { ClickCell(3, 3); }, [] { PressExtended(ScanDelete); }},
      {"Ctrl+Y", [] { ClickCell(9, 3); }, [] { PressCtrl(25, 0x2C); }},
      {"palette click", [] { ClickCell(7, 4); }, [] { hl::Click(PaletteArea.x1 + 20, PaletteArea.y1 + 5); }},
      {"Ausschneiden", [] { MarkBlock(2, 3, 8, 4); }, [] { ChooseItem(EditMenu, 2); }},
      {"Einfügen",
       [] {
         MarkBlock(2, 3, 8, 4);
         ChooseItem(EditMenu, 3);
         ClickCell(30, 10);
       },
       [] { ChooseItem(EditMenu, 4); }},
      {"LÖschen", [] { MarkBlock(2, 3, 8, 5); }, [] { ChooseItem(EditMenu, 6); }},
      {"Einrahmen",
       [] { MarkBlock(1, 2, 16, 6); },
       [] {
         ChooseItem(EffectsMenu, 0, 15);
         Answer(KeyEnter);
       }},
      {"Elite Txt Phase1", [] { MarkBlock(1, 3, 16, 5); }, [] { ChooseItem(EffectsMenu, 2); }},
      {"Elite Txt Phase2", [] { MarkBlock(1, 3, 16, 5); }, [] { ChooseItem(EffectsMenu, 3); }},
      {"Elite Txt Phase3", [] { MarkBlock(1, 3, 16, 5); }, [] { ChooseItem(EffectsMenu, 4); }},
      {"Text zentrieren", [] { MarkBlock(0, 3, 30, 5); }, [] { ChooseItem(EffectsMenu, 6); }},
      {"Text linksbündig", [] { MarkBlock(0, 3, 30, 5); }, [] { ChooseItem(EffectsMenu, 7); }},
      {"Text rechtsbündig", [] { MarkBlock(0, 3, 30, 5); }, [] { ChooseItem(EffectsMenu, 8); }},
      {"Textgenerator stamp",
       [] { ClickCell(20, 12); },
       [] {
         ChooseItem(EffectsMenu, 10);
         EnterFileName("vier.chr");
         hl::Type("ab c");
         hl::Key(KeyEnter, 0x1C);
         hl::Wait(20);
       }},
      {"Neu", [] { ClickCell(12, 8); }, [] { ChooseItem(FileMenu, 0); }},
      {"Neu with a block marked", [] { MarkBlock(3, 3, 6, 4); }, [] { ChooseItem(FileMenu, 0); }},
      {"Öffnen",
       [] { ClickCell(12, 8); },
       [] {
         ChooseItem(FileMenu, 1);
         EnterFileName("bild.ans");
       }},
      {"Ctrl+O",
       [] { MarkBlock(3, 3, 6, 4); },
       [] {
         PressCtrl(0x0F, 0x18);
         hl::Wait(20);
         EnterFileName("bild.ans");
       }},
      {"Ctrl+Shift+V",
       [] {
         ClickCell(6, 4);
         // The literal is split because a hex escape takes in every hex digit that follows, and
         // the e would be read as part of \x9F. The bytes are UTF-8 and the text has two lines.
         hl::Then([] { hl::Clipboard() = "Gr\xC3\xBC\xC3\x9F" "e\nzwei"; });
       },
       [] { hl::Key(0x16, 0x2F, pc::ShiftCtrl | pc::ShiftLeft); }},
      {"a file dropped onto the window",
       [] { MarkBlock(3, 3, 6, 4); },
       [this] {
         hl::Drop(folder.Host("bild.ans"));
         hl::Wait(20);
       }},
  };
  // Each case gets its own session, so no history or insert mode carries over. The four snapshots
  // live in the loop body and the script that fills them runs before the body ends.
  for (const Case& c : cases) {
    Begin();
    Picture();
    c.prelude();
    State before, after, undone, redone;
    Take(before);
    c.step();
    Take(after);
    PressUndo();
    Take(undone);
    PressRedo();
    Take(redone);
    ASSERT_EQ(RunEditor(), 0) << c.name;
    // Without this check a step that did nothing would pass both comparisons below.
    EXPECT_NE(Differences(before, after), "") << c.name << ": the step changes the picture";
    EXPECT_EQ(Differences(undone, before), "") << c.name << ": Ctrl+Z";
    EXPECT_EQ(Differences(redone, after), "") << c.name << ": Ctrl+Shift+Z";
  }
}

TEST_F(Undo, CursorMovesAndABlockMarkedSinceAreTakenBackToo) {
  BeginOnPicture();
  State before, after, undone, redone;
  Take(before);
  hl::Type("xy");
  Take(after);
  PressExtended(ScanDown);
  MarkBlock(10, 6, 20, 9);
  // One undo for each typed character. The cursor move and the new block are no steps of their
  // own, yet the snapshots include them, so undo has to restore the old cursor and marks too.
  PressUndo();
  PressUndo();
  Take(undone);
  MarkBlock(1, 2, 12, 4);  // over the typed cells
  PressExtended(ScanRight);
  PressRedo();
  PressRedo();
  Take(redone);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Differences(undone, before), "");
  EXPECT_EQ(Differences(redone, after), "");
}

TEST_F(Undo, WhatChangesNoCellIsNoStep) {
  BeginOnPicture();
  State before, undone;
  Take(before);
  size_t steps = 0;
  // Read inside the script, since the steps made by Picture do not exist while the test is still
  // queueing.
  hl::Then([&] { steps = UndoSteps(); });
  hl::Type("x");
  // None of these changes a cell: Ctrl+Z passes over them to the typed character.
  PressExtended(ScanRight);
  hl::Key(KeyEnter, 0x1C);
  MarkBlock(2, 3, 8, 4);
  ChooseItem(EditMenu, 3);  // Kopieren
  ChooseItem(EditMenu, 1);  // Ber. unmarkieren
  ChooseItem(FileMenu, 4);  // About
  hl::Click(320, 150);
  hl::Wait(15);
  // A single press must reach the typed x. Had anything above been recorded as a step, this would
  // take back that step and leave the x standing.
  PressUndo();
  Take(undone);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Differences(undone, before), "");
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_EQ(RedoSteps(), 1u);
}

TEST_F(Undo, SettingsStayAndTheKeysWorkWhateverTheLocksAndInsertState) {
  BeginOnPicture();
  State before, after, undone, redone;
  Take(before);
  hl::Type("x");
  Take(after);
  // From here on only settings change. They belong to no step, so the undo below must restore the
  // cells and leave these choices alone.
  Swatch(0, 5);
  Swatch(1, 1);
  PressExtended(ScanInsert);
  hl::Click(18 * 3 + 470, 300);  // the "down" direction
  hl::Wait(3);
  // The lock and insert bits come along with Ctrl here. Undo has to accept them, whereas Ctrl+Y
  // does nothing when Num Lock or the insert state is on.
  PressUndo(pc::NumLockOn | pc::CapsLockOn | pc::ScrollLockOn | pc::InsertOn);
  Take(undone);
  PressRedo(pc::NumLockOn | pc::CapsLockOn | pc::InsertOn);
  Take(redone);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(ForeColor, 5);
  EXPECT_EQ(BackColor, 1);
  EXPECT_EQ(OverwriteFlag, 0);
  EXPECT_EQ(AdvanceFlags[3], 1);
  // The canvas and the status are as then; the tool panel shows the settings of now.
  auto canvasOnly = [](State s) {
    // Keeps the pixel rows above the end of the last text row and drops the tool panel below. It
    // works on a copy, so the full screens remain for the last check.
    s.screen.resize(CellTop(ShownRows) * pc::ScreenWidth);
    return s;
  };
  EXPECT_EQ(Differences(canvasOnly(undone), canvasOnly(before)), "");
  EXPECT_EQ(Differences(canvasOnly(redone), canvasOnly(after)), "");
  // Shows that the trimming is needed: the full screens differ because the panel follows the new
  // settings.
  EXPECT_NE(undone.screen, before.screen) << "the panel changed";
}

TEST_F(Undo, ANewChangeDropsWhatCouldBeRedone) {
  Begin();
  ClickCell(5, 3);
  hl::Type("a");
  // Undo also puts the cursor back on (5, 3), so the b lands where the a was.
  PressUndo();
  hl::Type("b");
  State after, redone;
  Take(after);
  PressRedo();
  Take(redone);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Differences(redone, after), "");
  EXPECT_EQ(CharPlane[5][3], 'b');
  // The b discarded the undone a, so the redo press found nothing and the history stays empty on
  // that side.
  EXPECT_EQ(RedoSteps(), 0u);
}

TEST_F(Undo, AThousandStepsBackAndForthEndWhereTheyBegan) {
  constexpr int Steps = 1000;
  Begin();
  ClickCell(0, 1);
  State start, end, back, forth;
  Take(start);
  std::string text;
  // The characters run from ! to z and contain no space, so each one changes a blank cell and
  // counts as a step. 1000 cells are twelve and a half rows of 80, which fit below row 1 without
  // reusing a cell.
  for (int i = 0; i < Steps; i++) text += static_cast<char>('!' + i % 90);
  hl::Type(text);
  Take(end);
  for (int i = 0; i < Steps; i++) PressUndo();
  Take(back);
  for (int i = 0; i < Steps; i++) PressRedo();
  Take(forth);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Differences(back, start), "");
  EXPECT_EQ(Differences(forth, end), "");
  // One step per character, with none merged and none dropped for the budget.
  EXPECT_EQ(UndoSteps(), static_cast<size_t>(Steps));
}

TEST_F(Undo, UndoAndRedoLeaveThePictureUnsavedAndOpeningMarksItSaved) {
  Begin();
  ChooseItem(FileMenu, 1);
  EnterFileName("bild.ans");
  // Both start with the opposite of the expected value, so a callback that never ran would fail
  // the test.
  bool afterOpen = true, afterUndo = false;
  hl::Then([&] { afterOpen = PictureHasUnsavedChanges(); });
  // Opening is itself a step. Taking it back leaves the blank picture, which no longer matches the
  // file just read.
  PressUndo();
  hl::Wait(3);
  hl::Then([&] { afterUndo = PictureHasUnsavedChanges(); });
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_FALSE(afterOpen);
  EXPECT_TRUE(afterUndo);
}

// Undone back to the cells last saved (or read, or started with), the picture has nothing
// unsaved again; done once more, it has.
TEST_F(Undo, BackToThePictureOnDiskIsSavedAgain) {
  struct Case {
    const char* name;
    // Leaves the cells equal to what was last read, saved or started with; the typing after it is
    // the only difference.
    std::function<void()> toDisk;
  } cases[] = {
      {"at start-up", [] {}},
      {"after Open", [] {
         ChooseItem(FileMenu, 1);
         EnterFileName("bild.ans");
       }},
      {"after Speichern", [] {
         Picture();
         ChooseItem(FileMenu, 2);
         EnterFileName("neu.ans");
         ChooseAnsi();
       }},
  };
  for (const Case& c : cases) {
    bool typed = false, undone = true, redone = false;
    Begin();
    c.toDisk();
    ClickCell(5, 3);
    hl::Type("xy");
    hl::Wait(3);
    hl::Then([&] { typed = PictureHasUnsavedChanges(); });
    PressUndo();
    PressUndo();
    hl::Wait(3);
    hl::Then([&] { undone = PictureHasUnsavedChanges(); });
    // One of the two characters is enough to make the picture differ from the saved one again.
    PressRedo();
    hl::Wait(3);
    hl::Then([&] { redone = PictureHasUnsavedChanges(); });
    ASSERT_EQ(RunEditor(), 0) << c.name;
    EXPECT_TRUE(typed) << c.name;
    EXPECT_FALSE(undone) << c.name;
    EXPECT_TRUE(redone) << c.name;
  }
}

TEST_F(Undo, TheStartFileIsOneStepBackToTheBlankPicture) {
  State blank, opened, undone, redone;
  Begin();
  Take(blank);
  // The first session exists only to record the blank picture that the second must return to.
  ASSERT_EQ(RunEditor(), 0);
  Begin();
  hl::Wait(30);
  Take(opened);
  PressUndo();
  Take(undone);
  PressRedo();
  Take(redone);
  // The script queued above runs inside this call, with the file passed as the start file. The
  // wait of 30 before the first snapshot leaves time for it to open.
  ASSERT_EQ(RunEditor(folder.Host("bild.ans")), 0);
  // Makes sure the file was really opened, as otherwise blank screens would match each other.
  EXPECT_EQ(opened.ch[0][0], 'H');
  EXPECT_EQ(Differences(undone, blank), "");
  EXPECT_EQ(Differences(redone, opened), "");
}

TEST_F(Undo, AFullHistoryDropsItsOldestStepsAndCountsWhatItKeeps) {
  // Steps that each change every cell: more than the budget holds.
  constexpr size_t StepBytesAtLeast = size_t{ShownCols} * ShownRows * 26;
  // If a step takes at least the bytes above, the budget holds no more than the quotient, and the
  // 20 extra steps force old ones out.
  constexpr size_t Steps = UndoBudgetBytes / StepBytesAtLeast + 20;
  Begin();
  hl::Then([] {
    for (size_t i = 0; i < Steps; i++) {
      // The step lasts for one pass of the loop: it is created before the planes are written and
      // ends after the redraw, so each pass is recorded by itself.
      UndoStep step;
      for (int y = 0; y < ShownRows; y++)
        for (int x = 0; x < ShownCols; x++) {
          // Characters and foregrounds alternate between passes (b in 1, then a in 2), so every
          // shown cell differs from the pass before. A pass that repeated the same values would
          // change no cell.
          CharPlane[x][y] = i % 2 ? 'a' : 'b';
          ForePlane[x][y] = static_cast<uint8_t>(1 + i % 2);
        }
      RedrawRows(0, ShownRows - 1);
    }
  });
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_LE(UndoHistoryBytes(), UndoBudgetBytes);
  EXPECT_LT(UndoSteps(), Steps);
  // Only as many went as the budget asked for: the count went down with each.
  EXPECT_GE(UndoSteps() * StepBytesAtLeast * 11 / 10, UndoBudgetBytes);
  // Trimming may free at most a tenth of the budget beyond what is needed, so a history that was
  // simply emptied would fail here.
  EXPECT_GE(UndoHistoryBytes(), UndoBudgetBytes - UndoBudgetBytes / 10);
}
