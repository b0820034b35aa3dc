// The drop-down menus: the shape of the table of every item with its command and what the
// command needs, the drop-down mechanism, and the one function every menu command runs through.
#pragma once
#include <cstdint>

// What a command needs before it runs; without it the command silently does nothing.
enum class Needs : uint8_t { Nothing, Block };
// What is repainted once a command is done, beyond what the command draws itself.
enum class Repaint : uint8_t {
  Itself,       // the command leaves the canvas drawn
  BlockRows,    // the rows of the block as it was marked when the command began
  WholeCanvas,  // every canvas row, with the cursor at (0, 0)
};

// Whether a command is an undo step of its own.
enum class Step : uint8_t {
  One,   // what the command changes is one step
  None,  // undo and redo themselves, which walk the steps and so run outside any, and the
         // keys that only move the view
};

// A command as menus and keys run it; a key's command has no text.
struct MenuItem {
  const char* Text;   // UTF-8, drawn in code page 437
  void (*Command)();  // nullptr for separators
  Needs Need;
  Repaint After;
  Step Undo = Step::One;
};

struct MenuBox {
  int X1, Y1, X2, Y2;  // the box
  int TextX;           // column of the item texts
  int Count;           // items
  const MenuItem* Items;
};

constexpr int NoItem = -1;

// Menu 1 "Datei", 2 "Bearbeiten", 3 "Effekte". The table is the program's own (app/), as it
// names commands of every layer up to the text generator.
const MenuBox& MenuOf(int menu);
// Opens the box and lets the user choose; returns with the box gone and the pointer hidden:
// the chosen item, or NoItem when the closing click fell outside the box.
int ChooseMenuItem(const MenuBox& m);
// The one path of every menu item and every key beyond typing: checks what the command needs,
// makes it one undo step (joining the step of the key it runs for), runs it and repaints what
// it leaves. A menu command is entered with the pointer hidden and the cursor mark shown.
void RunCommand(const MenuItem& item);
