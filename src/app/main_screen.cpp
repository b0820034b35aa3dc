// Draws the main screen once and keeps the panel's controls in step with their flags.
#include "app/main_screen.h"

#include <string>

#include "canvas/canvas.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

const uint8_t CharPalette[PaletteRows * PaletteCols] = {
    0xC9, 0xCB, 0xBB, 0xD5, 0xD1, 0xB8, 0xD6, 0xD2, 0xB7, 0xDA, 0xC2, 0xBF, 0xBA, 0xCD, 0xB3, 0xC4,
    0xDB, 0xB2, 0xB1, 0xB0, 0xFE, 0xF9, 0xFA, 0xF8, 0xFD, 0xFC,  //
    0xCC, 0xCE, 0xB9, 0xC6, 0xD8, 0xB5, 0xC7, 0xD7, 0xB6, 0xC3, 0xC5, 0xB4, 0xDC, 0xDD, 0xDE, 0xDF,
    0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x5B, 0x5C, 0x5D,  //
    0xC8, 0xCA, 0xBC, 0xD4, 0xCF, 0xBE, 0xD3, 0xD0, 0xBD, 0xC0, 0xC1, 0xD9, 0xFB, 0xFD, 0x2F, 0x5C,
    0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x2E, 0x2C,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92,  //
    0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2,
    0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC,  //
    0xAD, 0xAE, 0xAF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6,  //
};
const uint8_t FKeyTable[12] = {0x2F, 0x5C, 0x5F, 0xB3, 0xDB, 0xB2, 0xB1, 0xB0, 0x2B, 0x2D, 0x00, 0x00};
const uint8_t AdvanceGlyphs[4] = {0x11, 0x10, 0x1E, 0x1F};
uint8_t AdvanceFlags[4] = {0, 1, 0, 0};
uint8_t OverwriteFlag = 1;

// --- Layout ---
constexpr int SwatchX(int n) { return 18 * n + 465; }
constexpr int ForeSwatchY1 = 255, ForeSwatchY2 = 267, BackSwatchY1 = 270, BackSwatchY2 = 282;
constexpr int ForeMarkY1 = 257, ForeMarkY2 = 265, BackMarkY1 = 272, BackMarkY2 = 280;
constexpr int ButtonY1 = 295, ButtonY2 = 307, FaceY = 298;
constexpr int InsertX1 = 542, InsertX2 = 606, InsertFaceX = 546;

void MainScreenReset() {
  AdvanceFlags[0] = 0;
  AdvanceFlags[1] = 1;
  AdvanceFlags[2] = 0;
  AdvanceFlags[3] = 0;
  OverwriteFlag = 1;
}

int PaletteIndexAt(int x, int y) { return PaletteCols * ((y - 255) / 11) + (x - 11) / 16; }
int SwatchIndexAt(int x) { return (x - 465) / 18; }

static std::string Glyph(uint8_t code) { return std::string(1, static_cast<char>(code)); }

static void DrawSwatch(int n, int y1, int y2) { Panel3D(SwatchX(n), y1, SwatchX(n) + 15, y2, 2, n + 7, 3); }

static void DrawSwatchMark(int n, int y1, int y2) {
  Panel3D(SwatchX(n) + 3, y1, SwatchX(n) + 12, y2, 0, 4, 0);
  SetColor(14);
  OutTextXY(SwatchX(n) + 4, y1 + 1, "X");
}

// On: pressed look with the face in colour 2; off: raised look with the face in colour 3.
static void DrawButton(int x1, int x2, int faceX, const std::string& face, bool on) {
  if (on) {
    Panel3D(x1, ButtonY1, x2, ButtonY2, 3, 1, 2);
  } else {
    Panel3D(x1, ButtonY1, x2, ButtonY2, 2, 2, 3);
    SetColor(3);
  }
  OutTextXY(faceX, FaceY, face);
}

static void DrawAdvanceButton(int k, bool on) {
  DrawButton(SwatchX(k), SwatchX(k) + 15, SwatchX(k) + 4, Glyph(AdvanceGlyphs[k]), on);
}

static void DrawInsertButton(bool on) { DrawButton(InsertX1, InsertX2, InsertFaceX, " Einfg", on); }

static void DrawCharPalette() {
  SetFillStyle(SolidFill, 4);
  Bar(PaletteArea.x1, PaletteArea.y1, PaletteArea.x2, PaletteArea.y2);
  for (int i = 0; i < PaletteRows; i++)
    for (int j = 0; j < PaletteCols; j++) {
      Frame3D(16 * j + 10, 11 * i + 255, 16 * j + 25, 11 * i + 266, 2, 2);
      SetColor(3);
      OutTextXY(16 * j + 14, 11 * i + 257, Glyph(CharPalette[PaletteCols * i + j]));
    }
}

static void DrawFunctionKeyLegend() {
  for (int g = 0; g < 3; g++)
    for (int k = 0; k < 4; k++) {
      int x = 120 * g + 26 * k + 40;
      Panel3D(x, 334, x + 25, 345, 2, 0, 2);
      OutTextXY(x + 9, 336, Glyph(FKeyTable[4 * g + k]));
    }
}

void DrawMainScreen() {
  ZoomOpen(0, 0, 640, 480, 2, 3);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Panel3D(0, 250, 639, 349, 2, 1, 3);
  SetLineStyle(SolidLn, 0, NormWidth);
  Panel3D(0, 0, 639, 9, 2, 1, 3);
  Panel3D(0, 10, 639, 250, 7, 7, 7);
  SetColor(3);
  OutTextXY(5, 1, "Datei");
  OutTextXY(60, 1, "Bearbeiten");
  OutTextXY(155, 1, "Effekte");
  DrawCharPalette();
  OutTextXY(445, 257, "VG");
  OutTextXY(445, 273, "HG");
  for (int n = 0; n < 8; n++) {
    DrawSwatch(n, ForeSwatchY1, ForeSwatchY2);
    DrawSwatch(n, BackSwatchY1, BackSwatchY2);
  }
  SetColor(14);
  DrawSwatchMark(ForeColor, ForeMarkY1, ForeMarkY2);
  SetColor(14);
  DrawSwatchMark(BackColor, BackMarkY1, BackMarkY2);
  DrawFunctionKeyLegend();
  for (int k = 0; k < 4; k++) Panel3D(SwatchX(k), ButtonY1, SwatchX(k) + 15, ButtonY2, 2, 2, 3);
  for (int k = 0; k < 4; k++) DrawAdvanceButton(k, AdvanceFlags[k] == 1);
  DrawInsertButton(OverwriteFlag == 1);
  ForeColor = 7;
  BackColor = 0;
  CursorX = 0;
  CursorY = 0;
}

static void MoveSwatchMark(uint8_t& current, int n, int y1, int y2, int markY1, int markY2) {
  if (n == current) return;
  WaitRetrace();
  MouseHide();
  DrawSwatch(current, y1, y2);
  DrawSwatchMark(n, markY1, markY2);
  current = static_cast<uint8_t>(n);
  MouseShow();
}

void SelectForeColor(int n) { MoveSwatchMark(ForeColor, n, ForeSwatchY1, ForeSwatchY2, ForeMarkY1, ForeMarkY2); }
void SelectBackColor(int n) { MoveSwatchMark(BackColor, n, BackSwatchY1, BackSwatchY2, BackMarkY1, BackMarkY2); }

static void WaitForRelease() {
  while (MouseButtons() != 0) {
  }
}

void ToggleAdvance(int k) {
  WaitRetrace();
  MouseHide();
  AdvanceFlags[k] = AdvanceFlags[k] == 1 ? 0 : 1;
  DrawAdvanceButton(k, AdvanceFlags[k] == 1);
  MouseShow();
  WaitForRelease();
}

void ToggleInsert() {
  WaitRetrace();
  MouseHide();
  OverwriteFlag = OverwriteFlag == 1 ? 0 : 1;
  DrawInsertButton(OverwriteFlag == 1);
  MouseShow();
  WaitForRelease();
}
