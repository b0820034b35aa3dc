// The echo program: a blue text screen of 80x25 cells of the 8x14 font. Each keystroke shows
// as its glyph (a key without a character as its scan code in hex, yellow); the shift byte
// stands in the top line as eight bits. Without a font, glyphs show their codes' bits.
#include "echo_demo.h"

#include <cstdio>
#include <cstring>

#include "pc/font.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/speaker.h"
#include "pc/vga.h"

namespace {
constexpr int CellW = 8, CellH = 14;
constexpr int Cols = pc::ScreenWidth / CellW, Rows = pc::ScreenHeight / CellH;
constexpr uint8_t Blue = 1, Yellow = 14, White = 15, Red = 12;
constexpr uint8_t EscScan = 0x01, F1Scan = 0x3B;
constexpr int BeepHz = 880;

int Col = 0, Row = 1;      // next cell to echo into; row 0 shows the shift byte
uint64_t Echoed = 0;       // keystrokes echoed
uint8_t ShownShift = 0xFF; // shift byte on show (FF: none yet)
bool LogKeys = false;      // print each keystroke on standard output
}  // namespace

// Without a font (an empty table) a glyph shows as the bits of its code, as eight bars.
static uint8_t GlyphRow(uint8_t code, int y) {
  static const bool fontEmpty = [] {
    for (int c = 0; c < 256; c++)
      for (int r = 0; r < CellH; r++)
        if (pc::Font8x14[c][r]) return false;
    return true;
  }();
  if (!fontEmpty) return pc::Font8x14[code][y];
  return y >= 2 && y < CellH - 2 ? code : 0;
}

static void PutGlyph(int col, int row, uint8_t code, uint8_t fg) {
  for (int y = 0; y < CellH; y++) {
    uint8_t bits = GlyphRow(code, y);
    for (int x = 0; x < CellW; x++)
      pc::Vram[row * CellH + y][col * CellW + x] = (bits & (0x80 >> x)) ? fg : Blue;
  }
}

static void Echo(uint8_t code, uint8_t fg) {
  PutGlyph(Col, Row, code, fg);
  if (++Col == Cols) {
    Col = 0;
    if (++Row == Rows) Row = 1;
  }
}

static void ShowShift() {
  uint8_t s = pc::BiosShiftState();
  if (s == ShownShift) return;
  ShownShift = s;
  for (int bit = 0; bit < 8; bit++) PutGlyph(Cols - 8 + bit, 0, (s & (0x80 >> bit)) ? '1' : '0', White);
}

void EchoLogKeys(bool on) { LogKeys = on; }

void EchoReset() {
  std::memset(pc::Vram, Blue, sizeof pc::Vram);
  Col = 0;
  Row = 1;
  Echoed = 0;
  ShownShift = 0xFF;
}

uint64_t EchoedKeys() { return Echoed; }

static bool KeyStep() {
  if (!pc::BiosKeyWaiting()) return true;
  pc::Keystroke k = pc::BiosReadKey();
  Echoed++;
  if (LogKeys) {
    std::printf("key %02X/%02X shift %02X\n", k.ch, k.scan, pc::BiosShiftState());
    std::fflush(stdout);
  }
  if (k.scan == EscScan) return false;
  if (k.ch == 0 && k.scan == F1Scan) pc::SpeakerOn(BeepHz);
  if (k.ch == 0 && k.scan != F1Scan) pc::SpeakerOff();
  if (k.ch != 0 || k.scan == 0) {
    Echo(k.ch, White);
  } else {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", k.scan);
    Echo(static_cast<uint8_t>(hex[0]), Yellow);
    Echo(static_cast<uint8_t>(hex[1]), Yellow);
  }
  return true;
}

static void MouseStep() {
  pc::MouseRegisters r = {3, 0, 0, 0};
  pc::MouseInterrupt(r);
  if (r.bx & 1) pc::Vram[r.dx][r.cx] = Red;
}

void RunEcho(bool (*stop)()) {
  pc::MouseRegisters show = {1, 0, 0, 0};
  pc::MouseInterrupt(show);
  while (!pc::CloseRequested && !stop()) {
    ShowShift();
    if (!KeyStep()) break;
    MouseStep();
  }
  pc::SpeakerOff();
}
