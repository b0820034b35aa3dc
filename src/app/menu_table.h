// The one table of every menu item and every key beyond typing with its command, and the
// menus and keys run from it.
#pragma once
#include <cstdint>

#include "commands/menus.h"

// Which shift keys a key asks for, and with that when the main loop takes it.
enum class Held : uint8_t {
  // The editor's own keys, where the key table of the PC gives the control codes no meaning:
  // taken first, whatever the lock keys and the insert state are, and run as menu items are.
  Ctrl,            // Ctrl, whatever else is held
  CtrlNoShift,     // Ctrl without Shift
  CtrlShift,       // Ctrl with Shift
  CtrlShiftNoAlt,  // Ctrl with Shift, without Alt
  Always,          // whatever is held: keys that only move the view
  // The editing keys, in the key's undo step.
  CtrlAlone,  // the shift byte is exactly Ctrl (no lock on); with the cursor mark shown, and
              // every such key goes on as a key without a character code
  Any,        // whatever is held; with the cursor mark removed
};

struct KeyBinding {
  uint8_t Char;      // the key's character code; 0 for a key without one, told by Scan
  uint8_t Scan;      // the scan code of a key without a character code
  Held Shift;
  MenuItem Command;  // what it runs, through RunCommand
};

// Opens menu 1..3 and runs the chosen item through RunCommand; returns with all buttons
// released and the pointer shown.
void RunMenu(int menu);
// The three moments of a pass at which the main loop looks a key up.
enum class KeyKind : uint8_t { Own, CtrlAlone, Editing };
// The table's key of that kind for this keystroke and shift state (among the editing keys, a
// key that types a character finds the typing command); nullptr when it has none.
const KeyBinding* FindKey(KeyKind kind, uint8_t ch, uint8_t scan, uint8_t shift);
// Runs one of the editor's own keys the way choosing a menu item does, from the main loop's
// waiting state: pointer hidden, all buttons released afterwards, pointer shown.
void RunOwnKey(const KeyBinding& key);
