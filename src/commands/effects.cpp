// Einrahmen paints the block's outer ring cell by cell as it stores it; the Elite phases change
// only characters, then redraw the block's rows once.
#include "commands/effects.h"

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "commands/commands.h"
#include "ui/dialogs.h"
#include "ui/graphics.h"

// Letters sit at 0 to 25 and digits at 26 to 35, so '2' is found at 28 and becomes 0xFD. Where an
// entry is itself a letter, it is that letter's own lower case, so converting a cell twice changes
// nothing more.
const uint8_t EliteTable[36] = {
    0xE0, 0xE1, 0x9B, 0xEB, 0xEE, 0x9F, 0x67, 0x68, 0xAD, 0x6A, 0x6B, 0x9C, 0x6D,  // A..M
    0xEF, 0xE9, 0x70, 0x14, 0xE2, 0x24, 0x74, 0xE6, 0x76, 0x77, 0xF6, 0x9D, 0x7A,  // N..Z
    0xF8, 0x31, 0xFD, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,                    // 0..9
};

namespace {
// Frame characters of styles 1..4: horizontal, vertical, top-left, bottom-left, top-right,
// bottom-right.
constexpr uint8_t FrameStyles[4][6] = {
    {0xCD, 0xBA, 0xC9, 0xC8, 0xBB, 0xBC},
    {0xCD, 0xB3, 0xD5, 0xD4, 0xB8, 0xBE},
    {0xC4, 0xBA, 0xD6, 0xD3, 0xB7, 0xBD},
    {0xC4, 0xB3, 0xDA, 0xC0, 0xBF, 0xD9},
};
constexpr uint8_t PickedChar = 5;
// The order must match the columns of FrameStyles, as these values index FrameChars.
enum { Horizontal, Vertical, TopLeft, BottomLeft, TopRight, BottomRight };

uint32_t RandSeed = 0;  // state of the linear congruential generator
}  // namespace

void EliteRandomReset() { RandSeed = 0; }

// The state wraps modulo 2^32, and the high half of state times n scales it to the range without a
// division. After a reset the state becomes 1, so EliteRandom(3) gives 3 >> 32 = 0.
int EliteRandom(int n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

// The position and character are passed through globals, which is why CmdFrame saves the cursor
// first.
static void StoreFrameChar(int x, int y, int which) {
  CursorX = static_cast<uint16_t>(x);
  CursorY = static_cast<uint16_t>(y);
  KeyChar = FrameChars[which];
  PutCharAtCursor();
}

// Style 5 spreads the character already in FrameChars[0] over the other five places; styles 1 to 4
// copy a row of the table.
static void FillFrameChars(uint8_t style) {
  if (style == PickedChar) {
    for (int i = 1; i < 6; i++) FrameChars[i] = FrameChars[0];
    return;
  }
  for (int i = 0; i < 6; i++) FrameChars[i] = FrameStyles[style - 1][i];
}

void CmdFrame() {
  uint8_t style = FrameChoice(Dos("Rahmen wählen..."));
  if (style == 0) return;
  FillFrameChars(style);
  uint16_t x0 = CursorX, y0 = CursorY;
  ToggleCursorMark();
  for (int x = BlockX1 + 1; x < BlockX2; x++) {
    StoreFrameChar(x, BlockY1, Horizontal);
    StoreFrameChar(x, BlockY2, Horizontal);
  }
  for (int y = BlockY1 + 1; y < BlockY2; y++) {
    StoreFrameChar(BlockX1, y, Vertical);
    StoreFrameChar(BlockX2, y, Vertical);
  }
  // In a block one row high the corners share cells, and the later call wins: the bottom pair
  // stays.
  StoreFrameChar(BlockX1, BlockY1, TopLeft);
  StoreFrameChar(BlockX1, BlockY2, BottomLeft);
  StoreFrameChar(BlockX2, BlockY1, TopRight);
  StoreFrameChar(BlockX2, BlockY2, BottomRight);
  CursorX = x0;
  CursorY = y0;
  ToggleCursorMark();
}

// --- Elite letters ---

static bool Between(uint8_t c, char lo, char hi) { return c >= lo && c <= hi; }

// Only B to Z and b to z swap, so A and a keep their case.
static uint8_t EliteFlipCase(uint8_t c) {
  if (Between(c, 'B', 'Z')) return c + 32;
  if (Between(c, 'b', 'z')) return c - 32;
  return c;
}

// Letters from B (and b) on go through the table; A and a only when fromA is set.
static uint8_t EliteLetter(uint8_t c, bool fromA) {
  char upperFirst = fromA ? 'A' : 'B', lowerFirst = fromA ? 'a' : 'b';
  if (Between(c, upperFirst, 'Z')) return EliteTable[c - 'A'];
  if (Between(c, lowerFirst, 'z')) return EliteTable[c - 'a'];
  return c;
}

// '0' stays as it is here; ElitePhase3 converts it too.
static uint8_t ElitePhase2(uint8_t c) {
  if (Between(c, '1', '8')) c = EliteTable[26 + c - '0'];
  return EliteLetter(c, false);
}

static uint8_t ElitePhase3(uint8_t c) {
  if (Between(c, '0', '8')) c = EliteTable[26 + c - '0'];
  return EliteLetter(c, true);
}

static void ForEachBlockCell(uint8_t (*change)(uint8_t), bool drawn) {
  for (int y = BlockY1; y <= BlockY2; y++)
    for (int x = BlockX1; x <= BlockX2; x++) {
      // About one cell in three changes per run. Without drawn the test stops early, so phase 3
      // leaves the generator's state alone.
      bool apply = !drawn || EliteRandom(3) == 1;
      if (apply) CharPlane[x][y] = change(CharPlane[x][y]);
    }
}

void CmdElite1() { ForEachBlockCell(EliteFlipCase, true); }
void CmdElite2() { ForEachBlockCell(ElitePhase2, true); }
void CmdElite3() { ForEachBlockCell(ElitePhase3, false); }
