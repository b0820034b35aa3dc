// The three drop-down menus of the menu bar and the table of every item with its command.
#pragma once

struct MenuItem {
  const char* Text;       // UTF-8, drawn in code page 437
  void (*Command)();      // nullptr for separators
};

struct MenuBox {
  int X1, Y1, X2, Y2;  // the box
  int TextX;           // column of the item texts
  int Count;           // items
  const MenuItem* Items;
};

// Menu 1 "Datei", 2 "Bearbeiten", 3 "Effekte".
const MenuBox& MenuOf(int menu);
// Opens the menu, runs at most one command, returns with all buttons released.
void RunMenu(int menu);
