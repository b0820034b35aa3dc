// TheDraw fonts in the text generator. The file is read whole through the DOS layer when it is
// chosen and indexed by the reader; each glyph is decoded when it is placed, which costs a walk
// of its own bytes only. A colour font's PC attributes become the canvas's colour numbers (ANSI
// order) and its bold and blink attributes.
#include "textgen/tdf_glyphs.h"

#include <utility>

#include "canvas/canvas.h"
#include "pc/dos.h"
#include "textgen/font_module.h"
#include "textgen/tdf_font.h"
#include "ui/graphics.h"

namespace {

constexpr uint8_t Bright = 0x08, Blink = 0x80;  // in a PC attribute
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr uint8_t AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

TdfFile Held, Incoming;  // Incoming is filled by a load and replaces Held when it has a font
int Font = 0;            // the current font of Held, 0..Held.Count - 1
int Style = DefaultOutlineStyle;
TdfGlyph Glyph;          // the glyph being placed

struct CellLook {
  uint8_t Fore, Back, Attrs;
};

CellLook LookOf(const TdfCell& cell) {
  if (cell.Ink != TdfInk::Own) return {ForeColor, BackColor, NoAttrs};
  uint8_t attrs = static_cast<uint8_t>((cell.Attr & Bright ? AttrBold : 0) | (cell.Attr & Blink ? AttrBlink : 0));
  return {AnsiOfPc[cell.Attr & 7], AnsiOfPc[(cell.Attr >> 4) & 7], attrs};
}

void PlaceTdfCell(int c, int r, const TdfCell& cell, int mode) {
  CellLook look = LookOf(cell);
  if (mode == GlyphPreview) {
    SetColor(ScreenColourOf(look.Fore));
    SetFillStyle(SolidFill, ScreenColourOf(look.Back));
    Bar(CellLeft(c), CellTop(r), CellLeft(c) + 7, CellTop(r) + 7);
    OutTextXY(CellLeft(c), CellTop(r), std::string(1, static_cast<char>(cell.Ch)));
    return;
  }
  if (c >= ShownCols || r >= ShownRows) return;  // the planes' blank column and row stay blank
  CharPlane[c][r] = cell.Ch;
  ForePlane[c][r] = look.Fore;
  BackPlane[c][r] = look.Back;
  AttrPlane[c][r] = look.Attrs;
}

}  // namespace

void TdfGlyphsReset() {
  Held.Bytes.clear();
  Held.Count = 0;
  Incoming.Bytes.clear();
  Font = 0;
  Style = DefaultOutlineStyle;
}

bool IsTdfName(const std::string& dosPath) {
  if (dosPath.size() < 4) return false;
  std::string ext = dosPath.substr(dosPath.size() - 4);
  for (char& ch : ext)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return ext == ".TDF";
}

TdfLoadResult LoadTdfFontFile(const std::string& dosPath) {
  int error = ReadFontFile(dosPath, TdfFileBytesMax, false, Incoming.Bytes);
  if (error == pc::DosNotEnoughMemory) return {TdfLoad::TooLarge, error, false};
  if (error != pc::DosOk) return {TdfLoad::DosError, error, false};
  TdfError e = ParseTdf(Incoming);
  if (e != TdfError::None) {
    Incoming.Bytes.clear();
    return {e == TdfError::NotTdf ? TdfLoad::NotTdf : TdfLoad::NoFont, pc::DosOk, false};
  }
  std::swap(Held, Incoming);
  Incoming.Bytes.clear();
  Font = 0;
  Style = DefaultOutlineStyle;
  return {TdfLoad::Done, pc::DosOk, Held.DamagedFonts + Held.DamagedLetters > 0};
}

std::string TdfFontLabel() {
  const TdfFont& f = Held.Fonts[Font];
  std::string label = f.Name + " (" + std::to_string(Font + 1) + "/" + std::to_string(Held.Count) + ")";
  if (f.Kind == TdfKind::Outline) label += " Stil " + std::to_string(Style);
  return label;
}

bool NextTdfFont() {
  if (Font + 1 >= Held.Count) return false;
  Font++;
  return true;
}

bool NextOutlineStyle() {
  if (Held.Count == 0 || Held.Fonts[Font].Kind != TdfKind::Outline) return false;
  Style = Style % OutlineStyles + 1;
  return true;
}

int TdfSpaceWidth() { return Held.Count ? Held.Fonts[Font].Spacing : 0; }

// The limits are tested against the running column, as PutGlyph tests them.
void PutTdfGlyph(uint8_t letter, uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode) {
  if (!DecodeTdfGlyph(Held, Font, letter, Style, Glyph)) return;
  int p = TextGenX;
  TextGenX = static_cast<uint16_t>(p + Glyph.Width + 1);
  for (int j = 0; j < Glyph.Lines; j++) {
    int r = startRow + j;
    for (int i = 1; i <= Glyph.LineCells[j]; i++) {
      const TdfCell& cell = Glyph.Cells[j][i - 1];
      if (p + i < colLimit && r < rowLimit && cell.Ink != TdfInk::None) PlaceTdfCell(startCol + i - 1, r, cell, mode);
    }
  }
}
