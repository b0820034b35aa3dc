// Block to text: one line per row, code page 437 mapped to Unicode, trailing blanks left out.
// Text to cells: one row per line from the cursor's column, in the current colours, clipped at
// the canvas edge, with a word when some was left out; what code page 437 lacks becomes "?".
#include "commands/desktop_clipboard.h"

#include <algorithm>
#include <string>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "commands/block_commands.h"
#include "commands/commands.h"
#include "pc/cp437.h"
#include "pc/host.h"
#include "ui/error_box.h"

namespace {
constexpr uint8_t Nul = 0x00;
constexpr char32_t Tab = U'\t', LineFeed = U'\n', Return = U'\r', Del = 0x7F;
constexpr int TabWidth = 8;  // columns from the first pasted one
constexpr uint8_t Unmapped = '?';
}  // namespace

// --- Block to text ---

// Code 00h shows as a blank and cannot travel in a C string, so it goes as a space.
static std::string RowAsCp437(int j) {
  std::string row;
  for (int i = 0; i <= ClipLastX; i++) row += static_cast<char>(ClipChar[i][j] == Nul ? Space : ClipChar[i][j]);
  row.erase(row.find_last_not_of(static_cast<char>(Space)) + 1);
  return row;
}

void PutBlockOnDesktop() {
  std::string text;
  for (int j = 0; j <= ClipLastY; j++) {
    if (j > 0) text += '\n';
    text += pc::Cp437ToUtf8(RowAsCp437(j));
  }
  pc::SetClipboardText(text);
}

// --- Text to cells ---

// A character of pasted text as a cell's code. Control characters are not pictures here.
static uint8_t CellCodeOf(char32_t u) {
  uint8_t code;
  if (u < Space || u == Del || !pc::UnicodeToCp437(u, code)) return Unmapped;
  return code;
}

// False where the cell lies beyond the canvas: that character is left out.
static bool PutPastedCell(int x, int y, uint8_t code) {
  if (x > ShownCols - 1 || y > ShownRows - 1) return false;
  CharPlane[x][y] = code;
  ForePlane[x][y] = ForeColor;
  BackPlane[x][y] = BackColor;
  AttrPlane[x][y] = NoAttrs;
  return true;
}

struct Pasted {
  int LastRow;   // the last row the text reached
  bool LeftOut;  // characters lay beyond the right edge or the last row
};

// Writes the text into the planes.
static Pasted PasteIntoPlanes(const std::string& text) {
  int x = CursorX, y = CursorY;
  bool leftOut = false;
  size_t i = 0;
  while (i < text.size()) {
    char32_t u;
    if (!pc::NextCodePoint(text, i, u)) u = U'?';
    if (u == Return && i < text.size() && text[i] == '\n') continue;  // CR LF is one line end
    if (u == LineFeed || u == Return) {
      x = CursorX;
      y++;
      continue;
    }
    if (y > ShownRows - 1) {  // a character below the last row
      leftOut = true;
      break;
    }
    if (u == Tab) {
      do leftOut |= !PutPastedCell(x++, y, Space);
      while ((x - CursorX) % TabWidth != 0);
    } else {
      leftOut |= !PutPastedCell(x++, y, CellCodeOf(u));
    }
  }
  return {std::min(y, ShownRows - 1), leftOut};
}

// A mute owner keeps the clipboard: nothing is pasted, and the user is told why.
void CmdPasteText() {
  pc::ClipboardRead read = pc::ReadClipboard();
  if (read.Mute) {
    ErrorBoxLines("Einfügen nicht möglich:", "die Zwischenablage antwortet nicht.");
    return;
  }
  if (read.Text.empty()) return;
  Pasted pasted = PasteIntoPlanes(read.Text);
  RedrawRowsUnderMark(CursorY, pasted.LastRow);
  if (pasted.LeftOut || read.Cut) ErrorBoxLines("Nicht alles eingefügt:", "der Rest passte nicht ins Bild.");
}
