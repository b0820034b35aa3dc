// The drop-down mechanism shared by the three menus. The box's background is kept in the
// SaveUnder slot while it is open; a command runs only after the box is gone.
#include "commands/menus.h"

#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

namespace {
constexpr int ItemColour = 1, HighlightColour = 3;
}  // namespace

static void DrawItem(const MenuBox& m, int i, int colour) {
  SetColor(colour);
  OutTextXY(m.TextX, 10 + 10 * i, Dos(m.Items[i].Text));
}

static bool InBox(const MenuBox& m, int x, int y) { return m.X1 < x && x < m.X2 && m.Y1 < y && y < m.Y2; }
static int ItemAt(int y) { return (y - 10) / 10; }

// Returns the item under the closing press when it fell inside the box, else NoItem. The item
// is taken from the same look at the mouse that saw the press: a press that comes together
// with a move runs the item it landed on, not the one highlighted on the way.
static int PollMenu(const MenuBox& m) {
  int highlighted = NoItem;
  for (;;) {
    int x, y;
    uint8_t buttons = MouseSample(x, y);
    bool inside = InBox(m, x, y);
    if (buttons == 1) return inside ? ItemAt(y) : NoItem;
    if (buttons != 0 || !inside || ItemAt(y) == highlighted) continue;
    WaitRetrace();
    MouseHide();
    if (highlighted != NoItem) DrawItem(m, highlighted, ItemColour);
    highlighted = ItemAt(y);
    DrawItem(m, highlighted, HighlightColour);
    MouseShow();
  }
}

int ChooseMenuItem(const MenuBox& m) {
  MouseHide();
  SaveArea(m.X1, m.Y1, m.X2, m.Y2);
  Panel3D(m.X1, m.Y1, m.X2, m.Y2, 2, 2, 3);
  for (int i = 0; i < m.Count; i++) DrawItem(m, i, ItemColour);
  MouseShow();
  WaitForRelease();
  int item = PollMenu(m);
  MouseHide();
  RestoreArea();
  ReleaseArea();
  return item;
}
