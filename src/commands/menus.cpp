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

// Returns the chosen item when the closing click fell inside the box, else NoItem.
static int PollMenu(const MenuBox& m) {
  int highlighted = NoItem, chosen = NoItem;
  bool inside = false;
  for (bool done = false; !done;) {
    int px, py;
    MousePos(px, py);
    if (MouseButtons() == 1) {
      inside = MouseClickIn(m.X1, m.Y1, m.X2, m.Y2, 1);
      done = true;
    }
    if (MouseClickIn(m.X1, m.Y1, m.X2, m.Y2, 0)) {
      chosen = (py - 10) / 10;
      if (chosen != highlighted) {
        WaitRetrace();
        MouseHide();
        if (highlighted != NoItem) DrawItem(m, highlighted, ItemColour);
        DrawItem(m, chosen, HighlightColour);
        MouseShow();
        highlighted = chosen;
      }
    }
  }
  return inside ? chosen : NoItem;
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
