// The desktop clipboard: a cut or copied block goes there as text, and Ctrl+Shift+V pastes
// the text at the cursor; driven through the running editor on the headless host's clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
constexpr int CutItem = 2, CopyItem = 3;
constexpr uint8_t CtrlV = 0x16, ScanV = 0x2F;
// The left Shift key stands in for either one here; the last test also tries the right one.
constexpr uint8_t CtrlShift = pc::ShiftCtrl | pc::ShiftLeft;

// The lambda copies its arguments because it runs later, in the script, when the caller's string
// may be gone.
void SetRow(int x, int y, const std::string& cells) {
  hl::Then([=] {
    for (size_t i = 0; i < cells.size(); i++) CharPlane[x + i][y] = static_cast<uint8_t>(cells[i]);
  });
}

// Reads the planes directly, so it tells the result only after RunEditor has returned.
std::string Row(int x, int y, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>(CharPlane[x + i][y]);
  return s;
}

// A shot once a box the key may open has had time to open.
void OpenedBox(Screen& shot) {
  hl::Wait(30);
  CaptureAt(shot);
}

// Ctrl+Shift+V, then the box the paste opens, shot into box and answered; whether the pointer
// showed over the box, for the user to reach its button, in pointerShown.
void PasteAnsweringTheBox(Screen& box, bool& pointerShown) {
  hl::Key(CtrlV, ScanV, CtrlShift);
  OpenedBox(box);
  hl::Then([&] { pointerShown = pc::PointerVisible(); });
  Answer(KeyEnter);
}

void Drag(int x1, int y1, int x2, int y2) { hl::Drag(CellPx(x1), CellPy(y1), CellPx(x2), CellPy(y2)); }
}  // namespace

TEST(DesktopClipboard, CutAndCopyPutTheBlockThereAsText) {
  for (int item : {CutItem, CopyItem}) {
    Begin();
    // The length is given for these rows because the next one contains code 0, where a plain C
    // string would end.
    SetRow(10, 10, std::string("A\x84\xB0   ", 6));
    SetRow(10, 11, std::string("\x01\x00x\x7F  ", 6));
    SetRow(10, 13, std::string(" \xFF    ", 6));
    SetRow(9, 10, "<");  // outside the block
    Drag(10, 10, 15, 13);
    ChooseItem(EditMenu, item, 12);
    ASSERT_EQ(RunEditor(), 0);
    // Trailing blanks are cut, the empty row 12 stays as an empty line, and no line end follows
    // the last row. Code 0 becomes a space, while 0xFF becomes a no-break space and is not cut.
    EXPECT_EQ(hl::Clipboard(), "A\u00e4\u2591\n\u263a x\u2302\n\n \u00a0") << "item " << item;
    EXPECT_EQ(CharPlane[10][10], item == CutItem ? Space : 'A') << "item " << item;
  }
}

TEST(DesktopClipboard, NoBlockLeavesTheDesktopClipboardAlone) {
  Begin();
  // The text is there before the commands run, so either of them writing an empty block would be
  // seen.
  hl::Then([] { hl::Clipboard() = "vorher"; });
  ChooseItem(EditMenu, CopyItem, 12);
  ChooseItem(EditMenu, CutItem, 12);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(hl::Clipboard(), "vorher");
}

TEST(DesktopClipboard, CtrlShiftVPastesTheTextAtTheCursorInTheCurrentColours) {
  struct Case {
    const char* name;
    std::string text;
    int x, y;  // the cursor
    std::vector<std::string> rows;  // cells from (x, y) down, as code page 437
    bool leftOut = false;           // the box says that not all of it went in
  } cases[] = {
      {"lines become rows from the cursor's column", "Hallo\nWelt", 5, 3, {"Hallo~", "Welt~~"}},
      {"CR LF, a lone CR and an empty line", "a\r\nb\rc\n\nd", 0, 0, {"a~", "b~", "c~", "~~", "d~"}},
      {"a final line end adds nothing", "ab\n", 2, 28, {"ab~", "~~~"}},
      {"clipped at the right edge", "abcdef\nxyz", 77, 5, {"abc", "xyz"}, true},
      {"clipped at the bottom", "a\nb\nc", 3, 29, {"a"}, true},
      {"empty lines below the last row leave nothing out", "a\n\n\n", 3, 29, {"a~"}},
      {"code page 437 by Unicode, and what it lacks as ?", "\u00e4\u263a\u2591\u20ac\u2713\u00df",
       0, 1, {"\x84\x01\xB0??\xE1~"}},
      {"control characters and bad UTF-8 as ?", "a\x07" "b\xff" "c\x7F", 0, 1, {"a?b?c?~"}},
      {"a tab fills to the next eighth column from the start", "a\tb\n\tc", 10, 2,
       {"a       b~", "        c~"}},
  };
  for (const Case& c : cases) {
    Begin();
    ClickCell(c.x, c.y);
    hl::Then([&] {
      hl::Clipboard() = c.text;
      ForeColor = 3;
      BackColor = 4;
      for (int x = 0; x < CanvasCols; x++)
        for (int y = 0; y < CanvasRows; y++) CharPlane[x][y] = '~';
    });
    hl::Key(CtrlV, ScanV, CtrlShift);
    Screen box, shot;
    OpenedBox(box);
    if (c.leftOut) {
      Answer(KeyEnter);
      CaptureSettled(shot);
    }
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(ErrorBoxSays(box, "der Rest passte nicht ins Bild."), c.leftOut) << c.name;
    if (!c.leftOut) shot = box;
    for (size_t j = 0; j < c.rows.size(); j++) {
      int y = c.y + static_cast<int>(j), n = static_cast<int>(c.rows[j].size());
      EXPECT_EQ(Row(c.x, y, n), c.rows[j]) << c.name << ", row " << y;
      for (int i = 0; i < n; i++) {
        bool pasted = c.rows[j][i] != '~';
        EXPECT_EQ(ForePlane[c.x + i][y], pasted ? 3 : 0) << c.name << ", cell " << c.x + i << "," << y;
        EXPECT_EQ(BackPlane[c.x + i][y], pasted ? 4 : 0) << c.name << ", cell " << c.x + i << "," << y;
      }
    }
    EXPECT_EQ(CharPlane[ShownCols][c.y], '~') << c.name << ": the blank column is not written";
    EXPECT_EQ(CharPlane[c.x][ShownRows], '~') << c.name << ": the blank row is not written";
    EXPECT_EQ(CursorX, c.x) << c.name;
    EXPECT_EQ(CursorY, c.y) << c.name;
    std::vector<Cell> differing = CellsDifferingFromPlanes(shot);
    for (const Cell& cell : differing)
      EXPECT_TRUE(cell.y < c.y || cell.y >= c.y + static_cast<int>(c.rows.size()) ||
                  (cell.x == c.x && cell.y == c.y))
          << c.name << ": pasted cell " << cell.x << "," << cell.y << " not shown";
  }
}

TEST(DesktopClipboard, OnlyCtrlWithShiftPastesText) {
  struct Case {
    const char* name;
    uint8_t shift;
    bool pastes;
  } cases[] = {
      {"Ctrl+Shift", CtrlShift, true},
      {"Ctrl+right Shift with Num Lock and Caps Lock", pc::ShiftCtrl | pc::ShiftRight | pc::NumLockOn | pc::CapsLockOn, true},
      {"Ctrl alone", pc::ShiftCtrl, false},
      {"Ctrl+Alt+Shift", CtrlShift | pc::ShiftAlt, false},
      {"Shift alone", pc::ShiftLeft, false},
  };
  for (const Case& c : cases) {
    Begin();
    hl::Then([] { hl::Clipboard() = "XY"; });
    // Character and scan code are the same in each case, so the shift state alone decides. Either
    // Shift key will do, locks do not matter, and Alt prevents the paste.
    hl::Key(CtrlV, ScanV, c.shift);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(Row(0, 0, 2), c.pastes ? "XY" : "  ") << c.name;
  }
}

// A paste of more than 1 MB pasted nothing, without a word: what the picture can hold goes in,
// and the box says the rest was left out.
TEST(DesktopClipboard, ALargeTextPastesWhatThePictureHoldsAndSaysTheRestWasLeftOut) {
  std::string text;
  for (int line = 0; text.size() < (2u << 20); line++) text += "Zeile " + std::to_string(line) + "\n";
  Begin();
  hl::Then([&] { hl::Clipboard() = text; });
  Screen box;
  bool pointerShown = false;
  PasteAnsweringTheBox(box, pointerShown);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(ErrorBoxSays(box, "der Rest passte nicht ins Bild."));
  EXPECT_TRUE(pointerShown);
  EXPECT_EQ(Row(0, 0, 7), "Zeile 0");
  EXPECT_EQ(Row(0, ShownRows - 1, 8), "Zeile " + std::to_string(ShownRows - 1));
}

// An owner that never answers leaves the clipboard as it is; the paste says why nothing came.
TEST(DesktopClipboard, AMuteOwnerPastesNothingAndSaysSo) {
  Begin();
  hl::Then([] {
    hl::Clipboard() = "XY";
    hl::ClipboardMute() = true;
  });
  Screen box;
  bool pointerShown = false;
  PasteAnsweringTheBox(box, pointerShown);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(ErrorBoxSays(box, "die Zwischenablage antwortet nicht."));
  EXPECT_TRUE(pointerShown);
  EXPECT_EQ(Row(0, 0, 2), "  ");
  EXPECT_EQ(hl::Clipboard(), "XY");
}
