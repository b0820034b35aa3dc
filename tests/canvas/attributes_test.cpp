// Which cells keep bold and blink: a cell that moves (insert, delete, Ctrl+Y, alignment) or goes
// through the block clipboard takes them along; a cell that is typed, emptied, stamped or pasted
// as text has none.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "canvas/canvas.h"
#include "canvas/typing.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
constexpr int Row = 3;      // the row that holds the attributes at the start
constexpr int Cells = 10;   // its cells 0..9: "ABCDEFGHIJ"
constexpr int PasteRow = 10;

// Bold, blink and both, in turn along the row.
uint8_t Start(int x, int y) { return y == Row && x < Cells ? static_cast<uint8_t>(x % 3 + 1) : NoAttrs; }

// Only queues the filling: the planes are written when the script gets there, ahead of the input
// queued after it.
void Prepare() {
  hl::Then([] {
    for (int x = 0; x < Cells; x++) {
      CharPlane[x][Row] = static_cast<uint8_t>('A' + x);
      AttrPlane[x][Row] = Start(x, Row);
    }
  });
}

// Both corners belong to the block, and they may be given in either order.
void MarkBlock(int x1, int y1, int x2, int y2) {
  hl::Drag(CellPx(x1), CellPy(y1), CellPx(x2), CellPy(y2));
  hl::Wait(2);
}

// The glyph's XX fills two cells, which is why the text generator case expects cells 4 and 5 bare.
const char* const OneGlyph = ">A\r\n2\r\n1\r\nXX\r\n";
}  // namespace

TEST(Attributes, MovedAndClipboardCellsKeepThemNewCellsHaveNone) {
  ScratchFolder folder{"attributes"};
  std::ofstream(folder.Host("eins.chr"), std::ios::binary) << OneGlyph;
  struct Case {
    const char* name;
    std::function<void()> step;
    // The attributes wanted at a cell, written as the place in the starting picture they came
    // from. Start gives NoAttrs outside the ten cells, so a shifted lookup past their end needs no
    // special case.
    std::function<uint8_t(int, int)> expected;
  } cases[] = {
      {"typed over",
       [] {
         ClickCell(2, Row);
         hl::Type("x");
       },
       [](int x, int y) { return x == 2 ? NoAttrs : Start(x, y); }},
      {"typed in insert mode",
       [] {
         // Cell 3 ends with the 3 that cell 2 had, and cell 10 with the 1 of cell 9.
         PressExtended(ScanInsert);
         ClickCell(2, Row);
         hl::Type("x");
       },
       [](int x, int y) { return x == 2 ? NoAttrs : x > 2 ? Start(x - 1, y) : Start(x, y); }},
      {"Delete",
       [] {
         // Cell 2 takes the 1 of cell 3; cell 9 looks up cell 10 and gets none.
         ClickCell(2, Row);
         PressExtended(ScanDelete);
       },
       [](int x, int y) { return x >= 2 ? Start(x + 1, y) : Start(x, y); }},
      {"Ctrl+Y",
       [] {
         // The row above is removed, so the attributes rise from row 3 to row 2.
         ClickCell(0, Row - 1);
         PressCtrl(25, 0x2C);
       },
       [](int x, int y) { return Start(x, y + 1); }},
      {"Ausschneiden, Einfügen",
       [] {
         MarkBlock(0, Row, Cells - 1, Row);
         ChooseItem(EditMenu, 2);
         ClickCell(5, PasteRow);
         ChooseItem(EditMenu, 4);
       },
       [](int x, int y) { return y == PasteRow && x >= 5 ? Start(x - 5, Row) : NoAttrs; }},
      {"LÖschen",
       [] {
         // The emptied cells are not closed up: cell 5 keeps its own 3.
         MarkBlock(0, Row, 4, Row);
         ChooseItem(EditMenu, 6);
       },
       [](int x, int y) { return x <= 4 ? NoAttrs : Start(x, y); }},
      {"Text rechtsbündig",
       [] {
         // The block is 30 wide and its text ends in column 9, so the text moves 20 to the right,
         // cell 0 to 20 and cell 9 to 29.
         MarkBlock(0, Row, 29, Row);
         ChooseItem(EffectsMenu, 8);
       },
       [](int x, int y) { return x >= 20 && x <= 29 ? Start(x - 20, y) : NoAttrs; }},
      {"Ctrl+Shift+V",
       [] {
         ClickCell(1, Row);
         // Set from the script, so the text is there just before the paste key.
         hl::Then([] { hl::Clipboard() = "ab"; });
         hl::Key(0x16, 0x2F, pc::ShiftCtrl | pc::ShiftLeft);
       },
       [](int x, int y) { return x == 1 || x == 2 ? NoAttrs : Start(x, y); }},
      {"Textgenerator",
       [] {
         ClickCell(4, Row);
         ChooseItem(EffectsMenu, 10);
         EnterFileName("eins.chr");
         hl::Type("a");
         hl::Key(KeyEnter, 0x1C);
         hl::Wait(20);
       },
       [](int x, int y) { return x == 4 || x == 5 ? NoAttrs : Start(x, y); }},
  };
  for (const Case& c : cases) {
    Begin();
    Prepare();
    // The step only queues input too; RunEditor plays it, so the planes can be compared only after
    // that.
    c.step();
    ASSERT_EQ(RunEditor(), 0) << c.name;
    // The whole screen is compared, so attributes left behind or landing in another row fail as
    // well.
    for (int y = 0; y < ShownRows; y++)
      for (int x = 0; x < ShownCols; x++)
        ASSERT_EQ(AttrPlane[x][y], c.expected(x, y)) << c.name << ": cell " << x << "," << y;
  }
}
