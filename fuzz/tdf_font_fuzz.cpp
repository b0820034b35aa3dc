// The TheDraw font reader on arbitrary bytes: the input is indexed by the reader and, written to a
// file, chosen as the text generator chooses it; one of its fonts (and outline style) is picked by
// the last byte, and a few of its letters are stamped into the planes and drawn as the preview
// draws them. A second reading of the bytes, done the plain way (whole lines in vectors, the
// outline styles as a table), says what the index must hold and what the stamps must leave.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fuzz_files.h"
#include "pc/dos.h"
#include "textgen/font_module.h"
#include "textgen/tdf_font.h"
#include "textgen/tdf_glyphs.h"

namespace {

constexpr char FileName[] = "FONT.TDF";  // rewritten for every input
constexpr int StampColLimit = CanvasCols, StampRowLimit = ShownRows;
constexpr uint8_t Filler = '.', FillerFore = 1, FillerBack = 4, FillerAttrs = AttrBlink;
constexpr size_t MaxLetters = 5;  // stamped per input: 'A', '~' and the first defined ones

void Check(bool ok) {
  if (!ok) std::abort();
}

// --- The plain reading ---

struct PlainCell {
  // Attr is the PC colour byte in a colour font and 0 in the other kinds.
  uint8_t Code, Attr;
};
// Width is the stated one and serves only to move the column on; the lines may be shorter or
// longer than it.
struct PlainGlyph {
  int Width;
  std::vector<std::vector<PlainCell>> Lines;
};
// Index i stands for the character 33 + i. Damaged counts letters that have an offset but no
// readable glyph, and Glyphs[i] may be half filled unless Has[i] is set.
struct PlainFont {
  std::string Name;
  int Kind, Spacing, Damaged = 0;
  bool Has[94] = {};
  PlainGlyph Glyphs[94];
};
std::vector<PlainFont> Fonts;
int DamagedFonts;

// Low byte first: 2Ch 01h is 44 + 256 = 300.
unsigned U16(const uint8_t* p) { return p[0] + 256u * p[1]; }

// The glyph at `at` of a block, or false: every line is gathered whole first, then measured.
bool PlainGlyphAt(const uint8_t* block, size_t size, size_t at, int kind, PlainGlyph& g) {
  if (at + 2 > size) return false;
  g.Width = block[at];
  int height = block[at + 1];
  if (g.Width < 1 || g.Width > 80 || height < 1 || height > 30) return false;
  g.Lines.clear();
  std::vector<PlainCell> line;
  // begun tells an empty last line from none: "ab", 0Dh, 00h is one line, but "ab", 0Dh, "&", 00h
  // is two, the second empty.
  bool begun = false, ended = false;
  size_t p = at + 2;
  while (p < size) {
    uint8_t b = block[p++];
    if (b == 0x00) {
      if (begun) g.Lines.push_back(line);
      ended = true;
      break;
    }
    if (b == 0x0D) {
      // Pushed even when empty, so two 0Dh in a row leave a blank line between their neighbours.
      g.Lines.push_back(line);
      line.clear();
      begun = false;
      continue;
    }
    begun = true;
    // Adds no cell, and in a colour font no colour byte follows it, so this test must come before
    // the pair is read.
    if (b == '&') continue;
    // The colour byte is taken whatever its value, so a 00h, 0Dh or "&" in that place ends
    // nothing. A block that stops between code and colour makes the glyph damaged.
    if (kind == 2) {
      if (p >= size) return false;
      line.push_back({b, block[p++]});
    } else {
      line.push_back({b, 0});
    }
  }
  // A glyph must reach its 00h inside the block. The lines are held to the overall limit of 30,
  // not to the height the glyph states.
  if (!ended || g.Lines.size() > 30) return false;
  for (const auto& l : g.Lines)
    if (l.size() > 80) return false;
  return true;
}

// True with the signature; the fonts and their damage in Fonts and DamagedFonts.
bool PlainRead(const uint8_t* d, size_t size) {
  Fonts.clear();
  DamagedFonts = 0;
  // The size is tested first, so the comparison stays within the input.
  if (size < 20 || std::memcmp(d, "\x13TheDraw FONTS file\x1A", 20) != 0) return false;
  const uint8_t sentinel[4] = {0x55, 0xAA, 0x00, 0xFF};
  size_t pos = 20;
  for (;;) {
    if (pos == size || d[pos] == 0x1A) break;
    if (d[pos] == 0x00) {
      // A single 00h right before a font header is skipped; any other 00h ends the list and
      // doesn't count as damage.
      if (pos + 5 <= size && std::memcmp(d + pos + 1, sentinel, 4) == 0) pos++;
      else break;
    }
    // A header is 25 bytes and 94 offsets of two bytes, 213 in all. Without a whole one there is
    // no block size to find the next font by, so reading stops; a 65th font stops it too.
    if (Fonts.size() == 64 || pos + 213 > size || std::memcmp(d + pos, sentinel, 4) != 0) {
      DamagedFonts++;
      break;
    }
    const uint8_t* h = d + pos;
    size_t blockSize = U16(h + 23);
    if (pos + 213 + blockSize > size) {
      DamagedFonts++;
      break;
    }
    // Moved on before the kind is judged, so that an unknown kind costs only its own font.
    pos += 213 + blockSize;
    if (h[21] > 2) {
      DamagedFonts++;
      continue;
    }
    PlainFont f;
    for (int k = 0; k < h[4] && k < 12; k++)
      if (h[5 + k]) f.Name += static_cast<char>(h[5 + k]);
    f.Kind = h[21];
    // The stored spacing is one more than the real one and capped at 40: 0 and 1 give 0, 4 gives
    // 3, 255 gives 40.
    f.Spacing = h[22] == 0 ? 0 : h[22] - 1 > 40 ? 40 : h[22] - 1;
    for (int i = 0; i < 94; i++) {
      unsigned at = U16(h + 25 + 2 * i);
      // FFFFh means the font has no such letter, which isn't damage.
      if (at == 0xFFFF) continue;
      f.Has[i] = PlainGlyphAt(h + 213, blockSize, at, f.Kind, f.Glyphs[i]);
      if (!f.Has[i]) f.Damaged++;
    }
    bool anyLetter = false;
    for (bool has : f.Has) anyLetter = anyLetter || has;
    // A font whose letters are all damaged counts as one damaged font and its letters aren't
    // counted; a font that defines no letters at all is kept.
    if (!anyLetter && f.Damaged > 0) {
      DamagedFonts++;
      continue;
    }
    Fonts.push_back(f);
  }
  return true;
}

// The outline styles as a table of A..N.
const uint8_t StyleTable[19][14] = {
    {0xC4, 0xC4, 0xB3, 0xB3, 0xDA, 0xBF, 0xDA, 0xBF, 0xC0, 0xD9, 0xC0, 0xD9, 0xB4, 0xC3},
    {0xCD, 0xC4, 0xB3, 0xB3, 0xD5, 0xB8, 0xDA, 0xBF, 0xD4, 0xBE, 0xC0, 0xD9, 0xB5, 0xC3},
    {0xC4, 0xCD, 0xB3, 0xB3, 0xDA, 0xBF, 0xD5, 0xB8, 0xC0, 0xD9, 0xD4, 0xBE, 0xB4, 0xC6},
    {0xCD, 0xCD, 0xB3, 0xB3, 0xD5, 0xB8, 0xD5, 0xB8, 0xD4, 0xBE, 0xD4, 0xBE, 0xB5, 0xC6},
    {0xC4, 0xC4, 0xBA, 0xB3, 0xD6, 0xBF, 0xDA, 0xB7, 0xC0, 0xBD, 0xD3, 0xD9, 0xB6, 0xC3},
    {0xCD, 0xC4, 0xBA, 0xB3, 0xC9, 0xB8, 0xDA, 0xB7, 0xD4, 0xBC, 0xD3, 0xD9, 0xB9, 0xC3},
    {0xC4, 0xCD, 0xBA, 0xB3, 0xD6, 0xBF, 0xD5, 0xBB, 0xC0, 0xBD, 0xC8, 0xBE, 0xB6, 0xC6},
    {0xCD, 0xCD, 0xBA, 0xB3, 0xC9, 0xB8, 0xD5, 0xBB, 0xD4, 0xBC, 0xC8, 0xBE, 0xB9, 0xC6},
    {0xC4, 0xC4, 0xB3, 0xBA, 0xDA, 0xB7, 0xD6, 0xBF, 0xD3, 0xD9, 0xC0, 0xBD, 0xB4, 0xC7},
    {0xCD, 0xC4, 0xB3, 0xBA, 0xD5, 0xBB, 0xD6, 0xBF, 0xC8, 0xBE, 0xC0, 0xBD, 0xB5, 0xC7},
    {0xC4, 0xCD, 0xB3, 0xBA, 0xDA, 0xB7, 0xC9, 0xB8, 0xD3, 0xD9, 0xD4, 0xBC, 0xB4, 0xCC},
    {0xCD, 0xCD, 0xB3, 0xBA, 0xD5, 0xBB, 0xC9, 0xB8, 0xC8, 0xBE, 0xD4, 0xBC, 0xB5, 0xCC},
    {0xC4, 0xC4, 0xBA, 0xBA, 0xD6, 0xB7, 0xD6, 0xB7, 0xD3, 0xBD, 0xD3, 0xBD, 0xB6, 0xC7},
    {0xCD, 0xC4, 0xBA, 0xBA, 0xC9, 0xBB, 0xD6, 0xB7, 0xC8, 0xBC, 0xD3, 0xBD, 0xB9, 0xC7},
    {0xC4, 0xCD, 0xBA, 0xBA, 0xD6, 0xB7, 0xC9, 0xBB, 0xD3, 0xBD, 0xC8, 0xBC, 0xB6, 0xCC},
    {0xCD, 0xCD, 0xBA, 0xBA, 0xC9, 0xBB, 0xC9, 0xBB, 0xC8, 0xBC, 0xC8, 0xBC, 0xB9, 0xCC},
    {0xDC, 0xDC, 0xDB, 0xDB, 0xDC, 0xDC, 0xDC, 0xDC, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xDF, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDF, 0xDF, 0xDF, 0xDB, 0xDB},
    {0xDF, 0xDC, 0xDE, 0xDD, 0xDE, 0xDD, 0xDC, 0xDC, 0xDF, 0xDF, 0xDE, 0xDD, 0xDB, 0xDB},
};

// --- The expected planes ---

uint8_t Chars[CanvasCols][CanvasRows], Fores[CanvasCols][CanvasRows], Backs[CanvasCols][CanvasRows],
    Attrs[CanvasCols][CanvasRows];
uint16_t Column;

// PC colour order to ANSI order: red and blue change places.
uint8_t Ansi(int pc) { return static_cast<uint8_t>((pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2); }

void ModelStamp(const PlainFont& f, int letter, int style, int row) {
  if (letter < 33 || letter > 126 || !f.Has[letter - 33]) return;
  const PlainGlyph& g = f.Glyphs[letter - 33];
  int p = Column;
  // The column moves by the stated width and one blank, even when cells are clipped; an undefined
  // letter has returned before this and moves nothing.
  Column = static_cast<uint16_t>(p + g.Width + 1);
  for (size_t j = 0; j < g.Lines.size(); j++)
    for (size_t i = 0; i < g.Lines[j].size(); i++) {
      int c = p + static_cast<int>(i), r = row + static_cast<int>(j);
      // The column limit is compared with c + 1, so the last column below it is left alone, while
      // the row limit is compared with r itself.
      if (c + 1 >= StampColLimit || r >= StampRowLimit || c >= ShownCols || r >= ShownRows) continue;
      PlainCell cell = g.Lines[j][i];
      uint8_t ch = cell.Code, fore = ForeColor, back = BackColor, attrs = NoAttrs;
      // "@" leaves the cell as it was, colours too, unlike the blanks O to Q below, which
      // overwrite all four planes.
      if (f.Kind == 0 && ch == '@') continue;
      // Styles count from 1: E in style 2 is row 1, entry 4, D5h. The table's values all lie above
      // "Q", so the next test can't change them again.
      if (f.Kind == 0 && ch >= 'A' && ch <= 'N') ch = StyleTable[style - 1][ch - 'A'];
      if (f.Kind == 0 && ch >= 'O' && ch <= 'Q') ch = ' ';
      if (f.Kind != 0 && ch == 0xFF) ch = ' ';
      // Bits 0 to 2 are the fore colour, 3 bold, 4 to 6 the back colour, 7 blink. 1Eh gives fore
      // 6, in ANSI order 3, bold, and back 1, in ANSI order 4.
      if (f.Kind == 2) {
        fore = Ansi(cell.Attr & 7);
        back = Ansi(cell.Attr >> 4 & 7);
        attrs = static_cast<uint8_t>((cell.Attr & 8 ? AttrBold : 0) | (cell.Attr & 0x80 ? AttrBlink : 0));
      }
      Chars[c][r] = ch;
      Fores[c][r] = fore;
      Backs[c][r] = back;
      Attrs[c][r] = attrs;
    }
}

// --- The real reading ---

TdfFile Indexed;

void CompareIndex(bool signature, TdfError error) {
  // A missing signature outranks an empty list, and damage alone is no error as long as one font
  // is left.
  Check(error == (!signature ? TdfError::NotTdf : Fonts.empty() ? TdfError::NoFont : TdfError::None));
  // Must hold before the loop, which uses the same index in both lists.
  Check(Indexed.Count == static_cast<int>(Fonts.size()));
  Check(Indexed.DamagedFonts == (signature ? DamagedFonts : 0));
  int damagedLetters = 0;
  for (int n = 0; n < Indexed.Count; n++) {
    const TdfFont& real = Indexed.Fonts[n];
    const PlainFont& plain = Fonts[n];
    Check(real.Name == plain.Name && static_cast<int>(real.Kind) == plain.Kind && real.Spacing == plain.Spacing);
    Check(real.Damaged == plain.Damaged);
    damagedLetters += plain.Damaged;
    int letters = 0;
    for (int i = 0; i < TdfLetters; i++) {
      // Only the presence of each glyph is compared, not its position.
      Check((real.GlyphAt[i] != TdfNoGlyph) == plain.Has[i]);
      letters += plain.Has[i];
    }
    Check(real.Letters == letters);
  }
  Check(Indexed.DamagedLetters == damagedLetters);
}

void FillCanvas() {
  // The planes are filled first and then copied whole, so both sides start equal, also outside the
  // shown cells.
  FuzzFillCanvas(Filler, FillerFore, FillerBack, FillerAttrs);
  std::memcpy(Chars, CharPlane, sizeof Chars);
  std::memcpy(Fores, ForePlane, sizeof Fores);
  std::memcpy(Backs, BackPlane, sizeof Backs);
  std::memcpy(Attrs, AttrPlane, sizeof Attrs);
}

// The letters to stamp: A, ~ and the font's first defined ones.
std::vector<int> LettersOf(const PlainFont& f) {
  // "A" and "~" are tried even if the font lacks them, to see that nothing moves then; a letter
  // may come twice, as "A" does when it is among the first defined.
  std::vector<int> letters = {'A', '~'};
  for (int i = 0; i < TdfLetters && letters.size() < MaxLetters; i++)
    if (f.Has[i]) letters.push_back(TdfFirstLetter + i);
  return letters;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartWithFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool signature = PlainRead(data, size);
  Indexed.Bytes.assign(reinterpret_cast<const char*>(data), size);
  CompareIndex(signature, ParseTdf(Indexed));

  FuzzWriteFile(FuzzHostPath(FileName), data, size);
  TdfGlyphsReset();
  TdfLoadResult load = LoadTdfFontFile(FuzzDosPath(FileName));
  // Past this return at least one font was read, so size is at least 20 + 213 and neither
  // data[size - 1] nor the modulo below can fail.
  if (Fonts.empty()) {
    Check(load.What == (signature ? TdfLoad::NoFont : TdfLoad::NotTdf));
    return 0;
  }
  Check(load.What == TdfLoad::Done && load.Damaged == (DamagedFonts + Indexed.DamagedLetters > 0));
  uint8_t choice = data[size - 1];
  int font = choice % static_cast<int>(Fonts.size());
  // With 3 fonts and a last byte of 200, 200 % 3 = 2 steps lead to the third font; each step has a
  // font to go to and must succeed.
  for (int n = 0; n < font; n++) Check(NextTdfFont());
  int style = DefaultOutlineStyle;
  // style follows the reader's choice only when a step is accepted, and goes from the last style
  // back to 1. It is right only if the reset and load above leave the default style chosen.
  for (int n = 0; n < choice % 3; n++)
    if (NextOutlineStyle()) style = style % OutlineStyles + 1;
  Check(TdfSpaceWidth() == Fonts[font].Spacing);

  FillCanvas();
  int row = (choice >> 2) % ShownRows;
  TextGenX = Column = choice % ShownCols;
  for (int letter : LettersOf(Fonts[font])) {
    ModelStamp(Fonts[font], letter, style, row);
    PutTdfGlyph(static_cast<uint8_t>(letter), TextGenX, row, StampColLimit, StampRowLimit, GlyphStamp);
    // Tested after each letter, since the next one starts from this column.
    Check(TextGenX == Column);
  }
  // Whole planes are compared, so a write outside the shown cells is noticed as well.
  Check(std::memcmp(Chars, CharPlane, sizeof Chars) == 0);
  Check(std::memcmp(Fores, ForePlane, sizeof Fores) == 0);
  Check(std::memcmp(Backs, BackPlane, sizeof Backs) == 0);
  Check(std::memcmp(Attrs, AttrPlane, sizeof Attrs) == 0);
  // The preview's calls draw on the screen only.
  TextGenX = 0;
  // The result isn't compared; these calls only have to run through. "A" has its own column limit
  // of 20, and each later letter starts 4 columns right of where TextGenX then stands, with the
  // limit 49.
  PutTdfGlyph('A', 4, 18, 20, 26, GlyphPreview);
  for (uint8_t letter = 'B'; letter <= 'G'; letter++) PutTdfGlyph(letter, TextGenX + 4, 18, 49, 26, GlyphPreview);
  return 0;
}
