// The drop-down menus opened from the menu bar in the running editor.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "commands/menus.h"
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
