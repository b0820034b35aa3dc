// Every item of the three menus in the order drawn, and every key beyond typing, each with its
// command, what the command needs and what is repainted after it. Adding a command or a key is
// one line here.
#include "app/menu_table.h"

#include "app/main_screen.h"
#include "canvas/scroll.h"
#include "canvas/typing.h"
#include "canvas/undo.h"
#include "commands/commands.h"
#include "pc/keyboard.h"
#include "ui/mouse.h"

namespace {
using N = Needs;
using R = Repaint;
// A separator is an item like the others, with a null command, so it takes an index of its own: in
// the file menu "About" is item 4, not 3.
constexpr MenuItem Separator(const char* text) { return {text, nullptr, N::Nothing, R::Itself}; }

// The order is relied on outside the menu too: OpenItem takes entry 1 for Ctrl+O.
constexpr MenuItem FileMenuItems[] = {
    {"Neu...", CmdNew, N::Nothing, R::Itself},
    {"Öffnen...", CmdOpen, N::Nothing, R::WholeCanvas},
    {"Speichern", CmdSave, N::Nothing, R::WholeCanvas},
    Separator("---------"),
    {"About", CmdAbout, N::Nothing, R::Itself},
    Separator("---------"),
    {"Beenden", CmdQuit, N::Nothing, R::Itself},
};
constexpr MenuItem EditMenuItems[] = {
    {"Bereich markieren", CmdMarkBlock, N::Nothing, R::Itself},
    {"Ber. unmarkieren ", CmdUnmarkBlock, N::Block, R::Itself},
    {"Ausschneiden", CmdCut, N::Block, R::Itself},
    {"Kopieren", CmdCopy, N::Block, R::Itself},
    {"Einfügen", CmdPaste, N::Nothing, R::Itself},
    Separator("-----------------"),
    {"LÖschen", CmdDelete, N::Block, R::Itself},
};
constexpr MenuItem EffectsMenuItems[] = {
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
// The number before each item array equals its count of entries, separators included: 7, 7 and 11.
const MenuBox Menus[3] = {
    {0, 9, 80, 80, 5, 7, FileMenuItems},
    {55, 9, 200, 80, 60, 7, EditMenuItems},
    {150, 9, 295, 120, 155, 11, EffectsMenuItems},
};

// A key's own command: no text, needs nothing, draws what it changes.
constexpr MenuItem Key(void (*command)()) { return {"", command, N::Nothing, R::Itself}; }
// The table holds functions without parameters, so the key's number is fixed by the template. It
// counts from 0: F1 runs FKey<0>, F10 runs FKey<9>.
template <int Number>
void FKey() { TypeFKey(Number); }
void UndoKey() { Undo(); }
void RedoKey() { Redo(); }
// Moves the view only: no undo step, as the cursor keys leave none.
constexpr MenuItem ViewKey(void (*command)()) { return {"", command, N::Nothing, R::Itself, Step::None}; }
// Shares the menu's entry, so Ctrl+O keeps the same needs and repaint as "Öffnen...". An item put
// in above that one would have to move this index along.
constexpr MenuItem OpenItem = FileMenuItems[1];

// Ctrl with a letter gives the letter's place in the alphabet: O is the 15th, so 0Fh.
constexpr uint8_t CtrlO = 0x0F, CtrlS = 0x13, CtrlV = 0x16, CtrlY = 0x19, CtrlZ = 0x1A;
constexpr uint8_t Enter = 0x0D, Backspace = 0x08, SharpS = 0xE1;
using H = Held;

// Every key that types a character: printable ASCII, 80h..B0h and the German sharp s.
constexpr KeyBinding TypingKey = {0, 0, Held::Any, Key(TypeChar)};
// Rows with a character code leave Scan at 0, as FindKey compares scan codes only for character 0.
constexpr KeyBinding Keys[] = {
    {CtrlZ, 0, H::CtrlNoShift, {"", UndoKey, N::Nothing, R::Itself, Step::None}},
    {CtrlZ, 0, H::CtrlShift, {"", RedoKey, N::Nothing, R::Itself, Step::None}},
    {CtrlO, 0, H::Ctrl, OpenItem},
    {CtrlS, 0, H::Ctrl, Key(CmdSaveInPlace)},
    {CtrlV, 0, H::CtrlShiftNoAlt, Key(CmdPasteText)},  // Ctrl+V alone did nothing and still does
    {0, ScanPageUp, H::Always, ViewKey(ScrollPageUp)},
    {0, ScanPageDown, H::Always, ViewKey(ScrollPageDown)},
    {0, ScanCtrlHome, H::Always, ViewKey(ScrollToTop)},
    {0, ScanCtrlEnd, H::Always, ViewKey(ScrollToLastDrawn)},
    {CtrlY, 0, H::CtrlAlone, Key(DeleteRow)},
    {Enter, 0, H::Any, Key(NewLine)},
    {Backspace, 0, H::Any, Key(BackspaceKey)},
    {0, ScanLeft, H::Any, Key(CursorLeft)},
    {0, ScanRight, H::Any, Key(CursorRight)},
    {0, ScanUp, H::Any, Key(CursorUp)},
    {0, ScanDown, H::Any, Key(CursorDown)},
    {0, ScanInsert, H::Any, Key(ToggleInsert)},
    {0, ScanDelete, H::Any, Key(DeleteAtCursor)},
    {0, ScanF1, H::Any, Key(FKey<0>)},
    {0, ScanF2, H::Any, Key(FKey<1>)},
    {0, ScanF3, H::Any, Key(FKey<2>)},
    {0, ScanF4, H::Any, Key(FKey<3>)},
    {0, ScanF5, H::Any, Key(FKey<4>)},
    {0, ScanF6, H::Any, Key(FKey<5>)},
    {0, ScanF7, H::Any, Key(FKey<6>)},
    {0, ScanF8, H::Any, Key(FKey<7>)},
    {0, ScanF9, H::Any, Key(FKey<8>)},
    {0, ScanF10, H::Any, Key(FKey<9>)},
};
}  // namespace

// Menus count from 1 and nothing is checked here: the caller must pass 1, 2 or 3.
const MenuBox& MenuOf(int menu) { return Menus[menu - 1]; }

void RunMenu(int menu) {
  const MenuBox& m = MenuOf(menu);
  int item = ChooseMenuItem(m);
  if (item != NoItem) RunCommand(m.Items[item]);
  // Also done when nothing was chosen: a button still down would end the main loop's next wait as
  // a new press.
  WaitForRelease();
  MouseShow();
}

// --- Keys ---

static KeyKind KindOf(Held h) {
  if (h == Held::CtrlAlone) return KeyKind::CtrlAlone;
  if (h == Held::Any) return KeyKind::Editing;
  // Always ends up here and Any does not, though both accept every shift state: an Always key is
  // taken before HandleKey opens its undo step and removes the cursor mark.
  return KeyKind::Own;
}

static bool HeldAsAsked(Held h, uint8_t shift) {
  bool ctrl = (shift & pc::ShiftCtrl) != 0;
  bool shifted = (shift & (pc::ShiftLeft | pc::ShiftRight)) != 0;
  bool alt = (shift & pc::ShiftAlt) != 0;
  switch (h) {
    case Held::Ctrl:
      return ctrl;
    case Held::CtrlNoShift:
      return ctrl && !shifted;
    case Held::CtrlShift:
      return ctrl && shifted;
    case Held::CtrlShiftNoAlt:
      return ctrl && shifted && !alt;
    case Held::CtrlAlone:
      // The whole byte is compared, not one bit as above, so Ctrl with a lock key on does not
      // match.
      return shift == pc::ShiftCtrl;
    case Held::Any:
    case Held::Always:
      return true;
  }
  return false;
}

// The control codes in the key table all lie below 20h, so no character accepted here can hide one
// of its rows. 7Fh and B1h, for example, are refused.
static bool TypedCharacter(uint8_t c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xB0) || c == SharpS;
}

// The result points into constant tables, so it stays valid for the whole run.
const KeyBinding* FindKey(KeyKind kind, uint8_t ch, uint8_t scan, uint8_t shift) {
  if (kind == KeyKind::Editing && TypedCharacter(ch)) return &TypingKey;
  for (const KeyBinding& k : Keys) {
    if (KindOf(k.Shift) != kind || k.Char != ch) continue;
    if (ch == 0 && k.Scan != scan) continue;
    // A row that fails here does not end the search: Ctrl+Shift+Z passes over the undo row, which
    // refuses Shift, and finds redo in the next.
    if (HeldAsAsked(k.Shift, shift)) return &k;
  }
  return nullptr;
}

// The cursor mark stays on the screen while the command runs, whereas HandleKey removes it for the
// editing keys. Changing a row's Held value can therefore change what its command finds on the
// screen.
void RunOwnKey(const KeyBinding& key) {
  MouseHide();
  RunCommand(key.Command);
  WaitForRelease();
  MouseShow();
}
