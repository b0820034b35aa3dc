// Every item of the three menus in the order drawn, with its command, what the command needs
// and what is repainted after it. Adding a command is one line here.
#include "app/menu_table.h"

#include "commands/commands.h"
#include "commands/menus.h"
#include "ui/mouse.h"

namespace {
using N = Needs;
using R = Repaint;
// Ties the menu texts to their commands and runs the chosen one. RunMenu lets the user pick from a
// box, while RunMenuItem takes the item number directly for keys; both pass the table row to
// RunCommand, then wait for the buttons to be released and show the pointer. Separators are rows
// without a command, yet they count in the item numbers.
constexpr MenuItem Separator(const char* text) { return {text, nullptr, N::Nothing, R::Itself}; }

// OpenItem and SaveItem in menu_table.h are positions in this table, counted from 0. A row
// inserted above "Speichern" shifts them, and Ctrl+O or Ctrl+S would run the wrong command.
const MenuItem FileMenuItems[] = {
    {"Neu...", CmdNew, N::Nothing, R::Itself},
    {"Öffnen...", CmdOpen, N::Nothing, R::WholeCanvas},
    {"Speichern", CmdSave, N::Nothing, R::WholeCanvas},
    Separator("---------"),
    {"About", CmdAbout, N::Nothing, R::Itself},
    Separator("---------"),
    {"Beenden", CmdQuit, N::Nothing, R::Itself},
};
const MenuItem EditMenuItems[] = {
    {"Bereich markieren", CmdMarkBlock, N::Nothing, R::Itself},
    {"Ber. unmarkieren ", CmdUnmarkBlock, N::Block, R::Itself},
    {"Ausschneiden", CmdCut, N::Block, R::Itself},
    {"Kopieren", CmdCopy, N::Block, R::Itself},
    {"Einfügen", CmdPaste, N::Nothing, R::Itself},
    Separator("-----------------"),
    {"LÖschen", CmdDelete, N::Block, R::Itself},
};
const MenuItem EffectsMenuItems[] = {
    {"Einrahmen...", CmdFrame, N::Block, R::Itself},
    Separator("-----------------"),
    {"Elite Txt Phase1", CmdElite1, N::Block, R::BlockRows},
    {"Elite Txt Phase2", CmdElite2, N::Block, R::BlockRows},
    {"Elite Txt Phase3", CmdElite3, N::Block, R::BlockRows},
    Separator("-----------------"),
    {"Text zentrieren", CmdCentre, N::Block, R::BlockRows},
    {"Text linksbündig", CmdAlignLeft, N::Block, R::BlockRows},
    {"Text rechtsbündig", CmdAlignRight, N::Block, R::BlockRows},
    Separator("-----------------"),
    {"Textgenerator", CmdTextGenerator, N::Nothing, R::WholeCanvas},
};
// The sixth number is the row count of the table beside it and must grow with it; the fifth is the
// x at which DrawMainScreen writes the menu's title.
const MenuBox Menus[3] = {
    {0, 9, 80, 80, 5, 7, FileMenuItems},
    {55, 9, 200, 80, 60, 7, EditMenuItems},
    {150, 9, 295, 120, 155, 11, EffectsMenuItems},
};
}  // namespace

// Menus count from 1 and the array from 0; the number is not checked, so it must be 1 to 3.
const MenuBox& MenuOf(int menu) { return Menus[menu - 1]; }

void RunMenu(int menu) {
  const MenuBox& m = MenuOf(menu);
  int item = ChooseMenuItem(m);
  if (item != NoItem) RunCommand(m.Items[item]);
  WaitForRelease();
  MouseShow();
}

void RunMenuItem(int menu, int item) {
  MouseHide();
  RunCommand(MenuOf(menu).Items[item]);
  WaitForRelease();
  MouseShow();
}
