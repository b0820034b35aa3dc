// Pictures taller than the screen in the running editor: opened whole, scrolled by the view keys
// and the wheel with the status and the title following, edited below row 30 and saved whole;
// Ctrl+Y and undo over the rows below the screen; a file with more rows than a picture holds.
#include <gtest/gtest.h>

#include <string>

#include "app/window_title.h"
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "canvas/undo.h"
#include "files/ansi_reader.h"
#include "pc/keyboard.h"
#include "ui/graphics.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
enum FileItem { NewItem = 0, OpenItem, SaveItem };
constexpr uint8_t ScanPageUp = 0x49, ScanPageDown = 0x51, ScanCtrlHome = 0x77, ScanCtrlEnd = 0x75;
constexpr uint8_t CtrlY = 0x19, ScanY = 0x2C, CtrlZ = 0x1A, ScanZ = 0x15;

// Row y holds "row y" from column 0, in colour 1 + y mod 7.
std::string TallFile(int rows) {
  std::string out;
  for (int y = 0; y < rows; y++)
    out += "\x1B[3" + std::to_string(1 + y % 7) + "mrow " + std::to_string(y) + "\r\n";
  return out;
}

std::string RowText(const PictureRow& r, int n) { return std::string(reinterpret_cast<const char*>(r.Chars), n); }

struct Seen {
  int view = -1, cursorRow = -1;
  std::string title;
  Screen shot;
  size_t stale = 99;  // canvas cells whose pixels are not those of the planes
};

// What the editor shows once the keys before it are handled.
void Look(Seen& s) {
  hl::Wait(3);
  CaptureAt(s.shot);
  hl::Wait(1);
  hl::Then([&s] {
    s.view = ViewRow;
    s.cursorRow = ViewRow + CursorY;
    s.title = WindowTitle();
    s.stale = CellsDifferingFromPlanes(s.shot).size();
  });
}

void OpenFile(const std::string& name) {
  ChooseItem(FileMenu, OpenItem);
  EnterFileName(name);
}
}  // namespace

TEST(TallSession, OpenScrollEditRowsFortyToFortyFiveSaveAndReadBack) {
  ScratchFolder folder{"tall"};
  WriteHost(folder.Host("bild.ans"), TallFile(59));
  Begin();
  OpenFile("bild.ans");
  PressExtended(ScanPageDown);
  Seen down;
  Look(down);
  for (int y = 10; y <= 15; y++) {  // picture rows 40..45
    ClickCell(10, y);
    hl::Type("edit");
  }
  ChooseItem(FileMenu, SaveItem);
  EnterFileName("bild.ans");
  ChooseAnsi();
  Answer(KeyEnter);  // "File schon da, trotzem ?"
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(down.view, 30);
  EXPECT_TRUE(StatusShows(down.shot, "( 0|30)"));
  EXPECT_EQ(down.title, "ansimal \u2013 bild.ans \u2013 Zeilen 30\u201359");
  static AnsiDecoder d;
  DecodeAnsi(d, ReadHost(folder.Host("bild.ans")));
  ASSERT_EQ(DecodedRows(d), 59) << "the blank row scrolling made is not written";
  for (int y = 0; y < 59; y++) {
    std::string row = "row " + std::to_string(y);
    std::string want = y >= 40 && y <= 45 ? row + std::string(10 - row.size(), ' ') + "edit" : row;
    EXPECT_EQ(RowText(DecodedRow(d, y), static_cast<int>(want.size())), want) << "row " << y;
    EXPECT_EQ(DecodedRow(d, y).Fores[0], 1 + y % 7) << "row " << y;
  }
}

// Every view key and the wheel, one after the other, from a picture of 100 rows.
TEST(TallSession, ViewKeysAndTheWheelMoveTheViewAndTheStatusAndTitleFollow) {
  ScratchFolder folder{"tall"};
  WriteHost(folder.Host("bild.ans"), TallFile(100));
  struct Step {
    const char* what;
    void (*act)();
    int view, cursorRow;
    const char* status;
  };
  const Step steps[] = {
      {"PgDn", [] { PressExtended(ScanPageDown); }, 30, 30, "( 0|30)"},
      {"PgDn again", [] { PressExtended(ScanPageDown); }, 60, 60, "( 0|60)"},
      {"the wheel two notches down", [] { hl::Wheel(2); }, 66, 66, "( 0|66)"},
      {"PgDn past the last row makes blank rows", [] { PressExtended(ScanPageDown); }, 96, 96, "( 0|96)"},
      {"PgUp", [] { PressExtended(ScanPageUp); }, 66, 66, "( 0|66)"},
      {"the wheel up", [] { hl::Wheel(-1); }, 63, 63, "( 0|63)"},
      {"Ctrl+End: the last drawn row at the bottom", [] { PressExtended(ScanCtrlEnd, pc::ShiftCtrl); }, 70, 99, "( 0|99)"},
      {"Ctrl+Home", [] { PressExtended(ScanCtrlHome, pc::ShiftCtrl); }, 0, 0, "( 0| 0)"},
      {"PgUp at the top", [] { PressExtended(ScanPageUp); }, 0, 0, "( 0| 0)"},
  };
  Begin();
  OpenFile("bild.ans");
  std::vector<Seen> seen(std::size(steps));
  for (size_t i = 0; i < std::size(steps); i++) {
    steps[i].act();
    Look(seen[i]);
  }
  ASSERT_EQ(RunEditor(), 0);
  for (size_t i = 0; i < std::size(steps); i++) {
    const Step& s = steps[i];
    EXPECT_EQ(seen[i].view, s.view) << s.what;
    EXPECT_EQ(seen[i].cursorRow, s.cursorRow) << s.what;
    EXPECT_TRUE(StatusShows(seen[i].shot, s.status)) << s.what;
    std::string rows = " \u2013 Zeilen " + std::to_string(s.view) + "\u2013" + std::to_string(s.view + 29);
    EXPECT_EQ(seen[i].title, "ansimal \u2013 bild.ans" + rows) << s.what;
    EXPECT_EQ(seen[i].stale, 1u) << s.what << ": painted at once, the cursor mark aside";
  }
}

// Row 1099 needs four digits: the status box grows to the left, and shrinks again without
// leaving a trace.
TEST(TallSession, AFourDigitRowWidensTheStatusBoxAndItShrinksBackClean) {
  ScratchFolder folder{"tall"};
  WriteHost(folder.Host("bild.ans"), TallFile(1100));
  Begin();
  OpenFile("bild.ans");
  PressExtended(ScanCtrlEnd, pc::ShiftCtrl);
  Seen end, home;
  Look(end);
  PressExtended(ScanCtrlHome, pc::ShiftCtrl);
  Look(home);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(end.cursorRow, 1099);
  EXPECT_TRUE(StatusShows(end.shot, "( 0|1099)"));
  EXPECT_TRUE(StatusShows(home.shot, "( 0| 0)"));
}

TEST(TallSession, CtrlYPullsUpTheRowsBelowAndUndoPutsThemBack) {
  ScratchFolder folder{"tall"};
  WriteHost(folder.Host("bild.ans"), TallFile(59));
  Begin();
  OpenFile("bild.ans");
  ClickCell(0, 5);
  PressCtrl(CtrlY, ScanY);
  PictureRows pulled, undone;
  Seen after;
  Look(after);
  hl::Then([&] { pulled = WholePicture(); });
  PressCtrl(CtrlZ, ScanZ);
  hl::Wait(2);
  hl::Then([&] { undone = WholePicture(); });
  ASSERT_EQ(RunEditor(), 0);
  ASSERT_GE(pulled.size(), 59u);
  EXPECT_EQ(RowText(pulled[5], 5), "row 6");
  EXPECT_EQ(RowText(pulled[29], 6), "row 30") << "the first row below the screen came up";
  EXPECT_EQ(RowText(pulled[57], 6), "row 58");
  EXPECT_EQ(RowText(pulled[58], 6), "      ");
  EXPECT_EQ(after.stale, 1u) << "row 29 painted from the row that came up";
  ASSERT_GE(undone.size(), 59u);
  for (int y = 0; y < 59; y++) EXPECT_EQ(RowText(undone[y], 6), ("row " + std::to_string(y) + "  ").substr(0, 6)) << y;
}

TEST(TallSession, AFileWithTooManyRowsOpensItsFirstRowsSaysSoAndSavingOverItAsks) {
  ScratchFolder folder{"tall"};
  std::string file = TallFile(PictureMaxRows + 1);
  WriteHost(folder.Host("lang.ans"), file);
  Begin();
  OpenFile("lang.ans");
  Screen box;
  hl::Wait(20);
  CaptureAt(box);
  Answer(KeyEnter);
  int height = 0;
  hl::Then([&] { height = PictureHeight(); });
  ChooseItem(FileMenu, SaveItem);
  EnterFileName("lang.ans");
  ChooseAnsi();
  Answer(KeyEnter);  // "File schon da, trotzem ?"
  Answer(KeyEsc);  // "Datei wird kürzer, OK ?": no
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(height, PictureMaxRows);
  EXPECT_TRUE(TextShows(box, 128, 110, Dos("Die Datei hat mehr als 9999 Zeilen;"), 1));
  EXPECT_TRUE(TextShows(box, 128, 124, Dos("die ersten 9999 sind geöffnet."), 1));
  EXPECT_EQ(ReadHost(folder.Host("lang.ans")), file) << "declined: the file keeps its last row";
}
