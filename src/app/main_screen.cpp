// Draws the main screen once and keeps the panel's controls in step with their flags.
#include "app/main_screen.h"

#include <string>

#include "canvas/canvas.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

// Paints the tool panel, menu bar and canvas area from fixed pixel positions, and repaints single
// controls when their setting changes. DrawMainScreen must run first, since the select and toggle
// functions redraw just their own control on top of it. The settings are the shared typing state
// (ForeColor, BackColor, AdvanceFlags, OverwriteFlag), and each change updates both the variable
// and its picture with the mouse pointer hidden.
const uint8_t AdvanceGlyphs[4] = {0x11, 0x10, 0x1E, 0x1F};

// --- Layout ---
constexpr int SwatchX(int n) { return 18 * n + 465; }
constexpr int ForeSwatchY1 = 255, ForeSwatchY2 = 267, BackSwatchY1 = 270, BackSwatchY2 = 282;
constexpr int ForeMarkY1 = 257, ForeMarkY2 = 265, BackMarkY1 = 272, BackMarkY2 = 280;
constexpr int ButtonY1 = 295, ButtonY2 = 307, FaceY = 298;
constexpr int InsertX1 = 542, InsertX2 = 606, InsertFaceX = 546;

void MainScreenReset() { TypingSettingsReset(); }

// Inverse of SwatchX. The gap to the right of a swatch counts as that swatch: x = 482 gives 17 /
// 18 = 0, x = 483 gives 1.
int SwatchIndexAt(int x) { return (x - 465) / 18; }

static std::string Glyph(uint8_t code) { return std::string(1, static_cast<char>(code)); }

// Colour number n is shown by screen colour n + 7, so 0 is 7 and 7 is 14.
static void DrawSwatch(int n, int y1, int y2) { Panel3D(SwatchX(n), y1, SwatchX(n) + 15, y2, 2, n + 7, 3); }

static void DrawSwatchMark(int n, int y1, int y2) {
  Panel3D(SwatchX(n) + 3, y1, SwatchX(n) + 12, y2, 0, 4, 0);
  SetColor(14);
  OutTextXY(SwatchX(n) + 4, y1 + 1, "X");
}

// On: pressed look with the face in colour 2; off: raised look with the face in colour 3.
static void DrawButton(int x1, int x2, int faceX, const std::string& face, bool on) {
  // No colour is set for the pressed face, so it is written in the one Panel3D leaves behind.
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
      // StartUp copies the cursor mark off the screen from this grid: column 18 of row 0 is
      // written at 16 * 18 + 14 = 302, 257. Moving the grid means changing the sprite constants in
      // program.cpp as well.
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
  // The thick line is for the tool panel alone; the width goes back to normal before the other
  // panels are drawn.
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
  // Redrawing the old swatch wipes its mark, so this must come before current takes the new
  // number.
  DrawSwatch(current, y1, y2);
  DrawSwatchMark(n, markY1, markY2);
  current = static_cast<uint8_t>(n);
  MouseShow();
}

void SelectForeColor(int n) { MoveSwatchMark(ForeColor, n, ForeSwatchY1, ForeSwatchY2, ForeMarkY1, ForeMarkY2); }
void SelectBackColor(int n) { MoveSwatchMark(BackColor, n, BackSwatchY1, BackSwatchY2, BackMarkY1, BackMarkY2); }

void ToggleAdvance(int k) {
  WaitRetrace();
  MouseHide();
  AdvanceFlags[k] = AdvanceFlags[k] == 1 ? 0 : 1;
  DrawAdvanceButton(k, AdvanceFlags[k] == 1);
  MouseShow();
  // The main loop dispatches again while the left button is down; without this wait one long press
  // could flip the flag repeatedly.
  WaitForRelease();
}

void ToggleInsert() {
  WaitRetrace();
  MouseHide();
  OverwriteFlag = OverwriteFlag == 1 ? 0 : 1;
  DrawInsertButton(OverwriteFlag == 1);
  MouseShow();
  // The Insert key comes here too, through ActOnKey.
  WaitForRelease();
}
