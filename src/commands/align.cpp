// Aligning the text of every row of the marked block within the block's columns. Each row's
// text span (first to last non-space, inner spaces included) moves whole through a buffer;
// the cells it leaves become spaces on colours 0 and 0.
#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "commands/commands.h"

namespace {
enum class Alignment { Centre, Left, Right };

struct RowCell {
  uint8_t ch, fore, back, attrs;
};
}  // namespace

static int StartColumn(Alignment a, int lead, int trail) {
  switch (a) {
    case Alignment::Centre:
      return BlockX1 + (lead + trail) / 2;
    case Alignment::Left:
      return BlockX1;
    case Alignment::Right:
      break;
  }
  return BlockX1 + lead + trail;
}

static void AlignRow(int y, Alignment a) {
  int lead = 0, trail = 0;
  for (int x = BlockX1; x <= BlockX2; x++)
    if (CharPlane[x][y] != Space) {
      lead = x - BlockX1;
      break;
    }
  for (int x = BlockX2; x >= BlockX1; x--)
    if (CharPlane[x][y] != Space) {
      trail = BlockX2 - x;
      break;
    }
  if (lead == 0 && trail == 0) return;
  RowCell buffer[ShownCols];
  int n = 0;
  for (int x = BlockX1 + lead; x <= BlockX2 - trail; x++)
    buffer[n++] = {CharPlane[x][y], ForePlane[x][y], BackPlane[x][y], AttrPlane[x][y]};
  for (int x = BlockX1; x <= BlockX2; x++) {
    CharPlane[x][y] = Space;
    ForePlane[x][y] = BackPlane[x][y] = 0;
    AttrPlane[x][y] = NoAttrs;
  }
  int s = StartColumn(a, lead, trail);
  for (int i = 0; i < n; i++) {
    CharPlane[s + i][y] = buffer[i].ch;
    ForePlane[s + i][y] = buffer[i].fore;
    BackPlane[s + i][y] = buffer[i].back;
    AttrPlane[s + i][y] = buffer[i].attrs;
  }
}

static void AlignBlock(Alignment a) {
  for (int y = BlockY1; y <= BlockY2; y++) AlignRow(y, a);
}

void CmdCentre() { AlignBlock(Alignment::Centre); }
void CmdAlignLeft() { AlignBlock(Alignment::Left); }
void CmdAlignRight() { AlignBlock(Alignment::Right); }
