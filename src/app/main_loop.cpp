// The main loop and the dispatch of left-button presses by screen area, in a fixed order.
#include "app/main_loop.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/main_screen.h"
#include "app/menu_table.h"
#include "app/window_title.h"
#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "canvas/picture.h"
#include "canvas/scroll.h"
#include "canvas/typing.h"
#include "canvas/undo.h"
#include "commands/commands.h"
#include "commands/file_commands.h"
#include "commands/menus.h"
#include "joint/joint.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "ui/console.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/retrace.h"

uint8_t KeyScan = 0;
uint8_t KeyShift = 0;

// The close button asks the same question as "Beenden", so a click on it never loses a picture.
void (*CloseRequestHandler)() = CmdQuit;

constexpr uint8_t LeftAlone = 1, RightAlone = 2;
constexpr uint8_t CtrlAlone = 0x04, Esc = 27;

namespace {
constexpr int StatusX = 570, StatusRight = 638;  // the box; a row of four digits needs more
int StatusLeft = StatusX;  // left edge of the text last shown
int WheelWaiting = 0;      // notches of the wheel that ended the wait, not yet scrolled
}  // namespace

void MainLoopReset() {
  StatusLeft = StatusX;
  WheelWaiting = 0;
  KeyScan = KeyShift = QuitFlag = 0;
  CloseRequestHandler = CmdQuit;
}

// The row is the cursor's row in the picture. From row 1000 on the text no longer fits the
// box, which then grows to the left by what it needs (three pixels, over the menu bar's fill).
void ShowStatus() {
  WaitRetrace();
  char text[16];
  int length = std::snprintf(text, sizeof text, "(%2d|%2d)", CursorX, ViewRow + CursorY);
  int left = std::min(StatusX, StatusRight + 1 - 8 * length);
  SetFillStyle(SolidFill, 1);
  Bar(std::min(left, StatusLeft), 1, StatusRight, 8);
  StatusLeft = left;
  SetColor(2);
  OutTextXY(left, 1, text);
  SetColor(14);
}

void ReadKeyAndShift() {
  pc::Keystroke k = pc::BiosReadKey();
  KeyChar = k.ch;
  KeyScan = k.scan;
  KeyShift = pc::BiosShiftState();
}

// A file dropped onto the window opens as "Öffnen" opens a file, between two passes, and is
// one undo step as "Öffnen" is.
static bool OpenDroppedFile() {
  std::string path;
  if (!pc::TakeDroppedFile(path)) return false;
  MouseHide();
  RunAsStep([&path] { OpenHostFile(path); });
  MouseShow();
  return true;
}

// --- Block marks ---

void ClearBlockMarks() {
  MouseHide();
  UnmarkBlock();
  MouseShow();
}

void ShowBlock() {
  MouseHide();
  RedrawRowsUnderMark(BlockY1, BlockY2);
  MouseShow();
}

static int CellRowAt(int y) {
  if (y < 10) y = 10;
  return (y - 10) / 8;
}

static void BandRectangle(int cornerX, int cornerY) {
  Rectangle(BlockX1 * 8, BlockY1 * 8 + 10, cornerX * 8 + 8, cornerY * 8 + 17);
}

// The cell under the cursor is painted from the planes before the mark goes back on it; the
// cell itself stays as it was, its attributes too.
static void RepaintCursorCellFromPlanes() {
  HidePointerNearCursor();
  uint8_t fore = ForeColor, back = BackColor, attrs = AttrPlane[CursorX][CursorY];
  KeyChar = CharPlane[CursorX][CursorY];
  ForeColor = ForePlane[CursorX][CursorY];
  BackColor = BackPlane[CursorX][CursorY];
  PutCharAtCursor();
  AttrPlane[CursorX][CursorY] = attrs;
  ForeColor = fore;
  BackColor = back;
  PutImage(CellLeft(CursorX), CellTop(CursorY), CursorSprite, XORPut);
  if (PointerHidden == 1) MouseShow();
}

static void CanvasPress() {
  if (BlockMarked()) ClearBlockMarks();
  int x, y;
  MousePos(x, y);
  int row = CellRowAt(y);
  if (row > ShownRows - 1) row = ShownRows - 1;
  ToggleCursorMark();
  CursorX = x / 8;
  CursorY = row;
  BlockX1 = CursorX;
  BlockY1 = CursorY;
  ToggleCursorMark();
  int px = CursorX, py = CursorY;
  SetColor(1);
  do {
    MousePos(x, y);
    CursorX = x / 8;
    CursorY = CellRowAt(y);
    if (CursorX == px && CursorY == py) continue;
    MouseHide();
    if (CursorY > ShownRows - 1) CursorY = ShownRows - 1;
    SetWriteMode(XORPut);
    BandRectangle(px, py);
    BandRectangle(CursorX, CursorY);
    SetWriteMode(CopyPut);
    BlockX2 = CursorX;
    BlockY2 = CursorY;
    px = CursorX;
    py = CursorY;
    MouseShow();
    WaitRetrace();
  } while (MouseButtons() != 0);
  CursorX = BlockX1;
  CursorY = BlockY1;
  if (BlockX1 > BlockX2) std::swap(BlockX1, BlockX2);
  if (BlockY1 > BlockY2) std::swap(BlockY1, BlockY2);
  if (BlockX2 == NoMark) {
    BlockX1 = BlockY1 = BlockY2 = NoMark;
    RepaintCursorCellFromPlanes();
  } else {
    ShowBlock();
  }
}

static void PalettePress(int x, int y) {
  UndoStep step;
  KeyChar = CharPalette[PaletteIndexAt(x, y)];
  ToggleCursorMark();
  TypeChar();
  WaitForRelease();
  ToggleCursorMark();
}

static bool Inside(const Area& a, int x, int y) { return a.x1 < x && x < a.x2 && a.y1 < y && y < a.y2; }

static bool Pressed(const Area& a, int x, int y) {
  return Inside(a, x, y) && MouseClickIn(a.x1, a.y1, a.x2, a.y2, LeftAlone);
}

constexpr Area CanvasArea = {0, 9, 640, 250};
constexpr Area FileTitle = {5, 0, 55, 9}, EditTitle = {56, 0, 150, 9}, EffectsTitle = {151, 0, 220, 9};

void MouseDispatch() {
  int x, y;
  MousePos(x, y);
  if (Pressed(CanvasArea, x, y)) CanvasPress();
  if (Pressed(PaletteArea, x, y)) PalettePress(x, y);
  if (Pressed(ForeSwatchArea, x, y)) SelectForeColor(SwatchIndexAt(x));
  if (Pressed(BackSwatchArea, x, y)) SelectBackColor(SwatchIndexAt(x));
  if (Pressed(AdvanceArea, x, y)) ToggleAdvance(SwatchIndexAt(x));
  if (Pressed(InsertArea, x, y)) ToggleInsert();
  if (Pressed(FileTitle, x, y)) RunMenu(1);
  if (Pressed(EditTitle, x, y)) RunMenu(2);
  if (Pressed(EffectsTitle, x, y)) RunMenu(3);
}

// The key just read, if the table has one of that kind for it.
static void RunKey(KeyKind kind) {
  if (const KeyBinding* k = FindKey(kind, KeyChar, KeyScan, KeyShift)) RunCommand(k->Command);
}

// With Ctrl alone held, Ctrl+Y deletes the row; every such key then goes on as a key without a
// character code, by its scan code, which the PC gives Ctrl combinations of their own.
static void HandleCtrlKey() {
  RunKey(KeyKind::CtrlAlone);
  KeyChar = 0;
}

// What one key changes is one undo step; a key that moves the cursor leaves none. Entered with
// the cursor mark shown, and left so unless the key ended the program: true then.
static bool HandleKey() {
  UndoStep step;
  if (KeyShift == CtrlAlone) HandleCtrlKey();
  ToggleCursorMark();
  RunKey(KeyKind::Editing);
  if (QuitFlag == 1) return true;
  ToggleCursorMark();
  return false;
}

// The loop waits here for something to do: a key, or the left or the right button pressed alone.
// A close request from the host window is taken here too, between two passes; a file dropped
// onto the window ends the wait as well.
static bool WaitForInput() {
  for (;;) {
    if (pc::CloseRequested) {
      pc::CloseRequested = false;
      return false;
    }
    if (pc::FileDropWaiting() || KeyPressed()) return true;
    uint8_t b = MouseButtons();
    if (b == LeftAlone || b == RightAlone) return true;
    WheelWaiting += MouseWheel();
    if (WheelWaiting != 0) return true;
    // What the room sends shows while this user only looks.
    if (joint::JointNewsWaiting()) {
      joint::JointSync();
      UpdateWindowTitle();
    }
  }
}

// The wheel scrolls a few rows a notch, between two passes as the view keys do.
static bool ScrollByWheel() {
  int notches = WheelWaiting + MouseWheel();
  WheelWaiting = 0;
  if (notches == 0) return false;
  MouseHide();
  ScrollBy(notches * WheelRows);
  MouseShow();
  return true;
}

void MainLoop() {
  ToggleCursorMark();
  for (;;) {
    ShowStatus();
    joint::JointSync();
    UpdateWindowTitle();
    if (QuitFlag == 1) return;
    bool input = WaitForInput();
    joint::HideOtherCursors();
    if (!input) {
      // Taken like a menu command: entered with the pointer hidden, the mark left as it is.
      MouseHide();
      CloseRequestHandler();
      MouseShow();
      continue;
    }
    if (OpenDroppedFile() || ScrollByWheel()) continue;
    if (MouseButtons() == RightAlone) KeyChar = Esc;
    if (MouseButtons() == LeftAlone) {
      MouseDispatch();
      continue;
    }
    if (KeyPressed()) {
      ReadKeyAndShift();
      if (const KeyBinding* k = FindKey(KeyKind::Own, KeyChar, KeyScan, KeyShift)) {
        RunOwnKey(*k);
        continue;
      }
    }
    if (HandleKey()) return;
  }
}
