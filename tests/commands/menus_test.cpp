// The drop-down menus opened from the menu bar in the running editor.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "commands/menus.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
constexpr int TitleX[3] = {20, 100, 180};

void OpenMenu(int menu) {
  hl::Click(TitleX[menu - 1], 5);
  hl::Wait(2);
}

int ItemY(int i) { return 15 + 10 * i; }
}  // namespace

TEST(Menus, ClickOutsideClosesEachMenuAndPutsTheScreenBack) {
  for (int menu = 1; menu <= 3; menu++) {
    const MenuBox& m = MenuOf(menu);
    Begin();
    ClickCell(40, 20);
    Screen before, open, after;
    hl::Wait(3);
    CaptureAt(before);
    OpenMenu(menu);
    hl::Move(m.TextX + 10, ItemY(2));  // highlight an item, then leave the box
    hl::Wait(3);
    CaptureAt(open);
    hl::Move(400, 200);
    hl::Wait(2);
    hl::Click(400, 200);
    hl::Wait(3);
    CaptureAt(after);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_NE(open, before);
    EXPECT_EQ(Pixel(open, m.X1 + 3, m.Y1 + 3), 2) << "the box is drawn";
    EXPECT_EQ(after, before) << "menu " << menu;
    EXPECT_EQ(CursorX, 40) << "the closing click does not reach the canvas";
  }
}

TEST(Menus, HighlightFollowsThePointerInColourThree) {
  Begin();
  OpenMenu(2);
  hl::Move(100, ItemY(3));
  hl::Wait(3);
  Screen shot;
  CaptureAt(shot);
  hl::Click(400, 200);
  ASSERT_EQ(RunEditor(), 0);
  int threes = 0, ones = 0;
  for (int y = ItemY(3) - 5; y < ItemY(3) + 3; y++)
    for (int x = 60; x < 140; x++) threes += Pixel(shot, x, y) == 3;
  for (int y = ItemY(2) - 5; y < ItemY(2) + 3; y++)
    for (int x = 60; x < 140; x++) ones += Pixel(shot, x, y) == 1;
  EXPECT_GT(threes, 10);
  EXPECT_GT(ones, 10);
}

TEST(Menus, SeparatorRightButtonAndKeysDoNothing) {
  Begin();
  ClickCell(9, 9);
  Screen before, stillOpen, after;
  hl::Wait(3);
  CaptureAt(before);
  OpenMenu(1);
  hl::Move(30, ItemY(4));
  hl::Wait(2);
  hl::Click(30, ItemY(4), 1);  // the right button
  hl::Key(27, 0x01);           // and Esc
  hl::Wait(3);
  CaptureAt(stillOpen);
  hl::Click(30, ItemY(3));     // a separator
  hl::Wait(3);
  CaptureAt(after);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Pixel(stillOpen, 3, 12), 2) << "the menu is still open";
  EXPECT_EQ(after, before);
  EXPECT_EQ(CursorX, 9);
}

// --- A press that arrives together with a move ---

namespace {
// What an item leaves behind: the screen while its dialog (if any) is open, the screen and the
// planes once Esc and clicks have closed whatever it opened.
struct Outcome {
  Screen during, after;
  std::vector<uint8_t> chars, fores;
  bool operator==(const Outcome&) const = default;
};

// Which parts of two outcomes differ, for the failure message.
std::string Differences(const Outcome& a, const Outcome& b) {
  auto count = [](const auto& x, const auto& y) {
    size_t n = 0;
    for (size_t i = 0; i < x.size(); i++) n += x[i] != y[i];
    return std::to_string(n);
  };
  return "screen during " + count(a.during, b.during) + ", after " + count(a.after, b.after) +
         ", chars " + count(a.chars, b.chars) + ", colours " + count(a.fores, b.fores);
}

// A picture with text and a marked block over part of it, and that block in the clipboard, so
// that the items of each menu leave different traces.
void DrawAndMark() {
  hl::Type("Hallo Welt, hallo ANSI");
  ClickCell(2, 3);
  hl::Type("zweite Zeile");
  hl::Drag(CellPx(0), CellPy(0), CellPx(8), CellPy(3));
  hl::Wait(3);
  session::ChooseItem(session::EditMenu, 3);  // Kopieren
}

// The file dialog shows the current folder: all runs share one.
Outcome RunItem(int menu, int item, bool fast) {
  Begin();
  DrawAndMark();
  const MenuBox& m = MenuOf(menu);
  int x = m.TextX + 10;
  OpenMenu(menu);
  // On the way down the pointer crosses the first item. The slow choice rests on the item
  // before the press, the fast one presses in the retrace of the move: the same time after.
  hl::Move(x, ItemY(0));
  hl::Wait(fast ? 3 : 1);
  hl::Move(x, ItemY(item));
  hl::Wait(fast ? 0 : 2);
  hl::Press();
  hl::Wait(1);
  hl::Release();
  hl::Wait(25);
  Outcome o;
  CaptureAt(o.during);
  session::Answer(session::KeyEsc);  // a question, a choice or the text generator
  hl::Click(400, 62);                // the file dialog's "Abbruch"
  hl::Wait(15);
  hl::Click(320, 190);               // the About box
  hl::Wait(5);
  CaptureSettled(o.after);
  EXPECT_EQ(RunEditor(), 0);
  o.chars.assign(&CharPlane[0][0], &CharPlane[0][0] + CanvasCols * CanvasRows);
  o.fores.assign(&ForePlane[0][0], &ForePlane[0][0] + CanvasCols * CanvasRows);
  return o;
}
}  // namespace

TEST(Menus, AMoveAndPressInOneRetraceRunsTheItemUnderThePress) {
  ScratchFolder folder{"menus"};
  for (int menu = 1; menu <= 3; menu++) {
    const MenuBox& m = MenuOf(menu);
    Outcome first = RunItem(menu, 0, false);
    for (int item = 1; item < m.Count; item++) {
      if (!m.Items[item].Command) continue;
      Outcome slow = RunItem(menu, item, false);
      EXPECT_FALSE(slow == first) << "menu " << menu << " item " << item << " leaves what item 0 leaves";
      Outcome fast = RunItem(menu, item, true);
      EXPECT_TRUE(fast == slow) << "menu " << menu << " item " << item << ": " << Differences(fast, slow);
    }
  }
}
