// Console output into the framebuffer and the two-step ReadKey of the console library.
#include "ui/console.h"

#include "pc/clock.h"
#include "pc/font.h"
#include "pc/glyph_rows.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/vga.h"

namespace {
int Col = 1, Row = 1;      // text position, 1-based
int Colour = 7;            // text colour
int PendingScan = -1;      // scan code ReadKey still owes after a 0
}  // namespace

void ConsoleReset() {
  Col = Row = 1;
  Colour = 7;
  PendingScan = -1;
}

void GotoXY(int col, int row) {
  if (col < 1 || col > ConsoleCols || row < 1 || row > ConsoleRows) return;
  Col = col;
  Row = row;
}

int WhereX() { return Col; }
int WhereY() { return Row; }
void TextColor(int colour) { Colour = colour & 0x0F; }
void TextBackground(int) {}

// The cell always lies on the screen (the text position is kept inside it), so each glyph row
// is one store.
static void DrawCell(uint8_t ch) {
  const uint8_t* glyph = pc::Font8x14[ch];
  int left = (Col - 1) * pc::GlyphWidth, top = (Row - 1) * ConsoleCellHeight;
  uint64_t black = 0, inkXorBlack = pc::ColourInEveryByte(static_cast<uint8_t>(Colour));
  for (int y = 0; y < ConsoleCellHeight; y++) pc::PaintGlyphRow(&pc::Vram[top + y][left], glyph[y], black, inkXorBlack);
  pc::VramWritten();
}

static void NextRow() {
  if (Row < ConsoleRows) Row++;
}

void ConsoleWriteChar(uint8_t ch) {
  switch (ch) {
    case 7:
      pc::BiosBeep();
      return;
    case 8:
      if (Col > 1) Col--;
      return;
    case 10:
      NextRow();
      return;
    case 13:
      Col = 1;
      return;
    default:
      DrawCell(ch);
      if (++Col > ConsoleCols) {
        Col = 1;
        NextRow();
      }
  }
}

void ConsoleWrite(const std::string& text) {
  for (char c : text) ConsoleWriteChar(static_cast<uint8_t>(c));
}

bool KeyPressed() { return PendingScan >= 0 || pc::BiosKeyWaiting(); }

uint8_t ReadKey() {
  if (PendingScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(PendingScan);
    PendingScan = -1;
    return scan;
  }
  pc::Keystroke k = pc::BiosReadKey();
  if (k.ch == 0) PendingScan = k.scan;
  return k.ch;
}

void Sound(int hz) { pc::SpeakerOn(hz); }
void NoSound() { pc::SpeakerOff(); }
void Delay(unsigned ms) { pc::DelayMillis(ms); }
