// The drop-down mechanism shared by the three menus. The box's background is kept in the
// SaveUnder slot while it is open; a command runs only after the box is gone.
#include "commands/menus.h"

#include "commands/commands.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

namespace {
const MenuItem FileMenuItems[] = {
    {"Neu...", CmdNew},
    {"Öffnen...", nullptr},
    {"Speichern", nullptr},
    {"---------", nullptr},
    {"About", CmdAbout},
    {"---------", nullptr},
    {"Beenden", CmdQuit},
};
const MenuItem EditMenuItems[] = {
    {"Bereich markieren", CmdMarkBlock},
    {"Ber. unmarkieren ", CmdUnmarkBlock},
    {"Ausschneiden", CmdCut},
    {"Kopieren", CmdCopy},
    {"Einfügen", CmdPaste},
    {"-----------------", nullptr},
    {"LÖschen", CmdDelete},
};
const MenuItem EffectsMenuItems[] = {
    {"Einrahmen...", nullptr},
    {"-----------------", nullptr},
    {"Elite Txt Phase1", nullptr},
    {"Elite Txt Phase2", nullptr},
    {"Elite Txt Phase3", nullptr},
    {"-----------------", nullptr},
    {"Text zentrieren", nullptr},
    {"Text linksbündig", nullptr},
    {"Text rechtsbündig", nullptr},
    {"-----------------", nullptr},
    {"Textgenerator", nullptr},
};
const MenuBox Menus[3] = {
    {0, 9, 80, 80, 5, 7, FileMenuItems},
    {55, 9, 200, 80, 60, 7, EditMenuItems},
    {150, 9, 295, 120, 155, 11, EffectsMenuItems},
};
constexpr int NoItem = -1;
constexpr int ItemColour = 1, HighlightColour = 3;
}  // namespace

const MenuBox& MenuOf(int menu) { return Menus[menu - 1]; }

static void DrawItem(const MenuBox& m, int i, int colour) {
  SetColor(colour);
  OutTextXY(m.TextX, 10 + 10 * i, Dos(m.Items[i].Text));
}

static void WaitForRelease() {
  while (MouseButtons() != 0) {
  }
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

void RunMenu(int menu) {
  const MenuBox& m = MenuOf(menu);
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
  if (item != NoItem && m.Items[item].Command) m.Items[item].Command();
  WaitForRelease();
  MouseShow();
}
