// The one table of every menu item with its command, and the menus run from the menu bar
// and from the keys that stand for an item.
#pragma once

// Menu 1 is "Datei"; the numbers of its items that keys run too.
constexpr int FileMenuNumber = 1, OpenItem = 1, SaveItem = 2;

// Opens menu 1..3 and runs the chosen item through RunCommand; returns with all buttons
// released and the pointer shown.
void RunMenu(int menu);
// Runs one item of menu 1..3 the way choosing it in its menu does, entered from the main loop.
void RunMenuItem(int menu, int item);
