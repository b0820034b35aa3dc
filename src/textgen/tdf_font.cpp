// Reading TheDraw font files: the file header, then fonts back to back, each a 213-byte header
// (sentinel, name, kind, spacing, data size, 94 glyph offsets) and its character data. Every
// glyph is walked once when the file is read, so what is damaged is known before it is used;
// the walk only goes forward inside its font's data, so no offset can make it loop.
#include "textgen/tdf_font.h"

#include <cstring>

namespace {

constexpr char Signature[] = "\x13TheDraw FONTS file\x1A";
constexpr size_t SignatureBytes = 20;
constexpr uint8_t Sentinel[] = {0x55, 0xAA, 0x00, 0xFF};
constexpr size_t FontHeaderBytes = 213;
// Places in a font's header.
constexpr size_t NameLenAt = 4, NameAt = 5, NameMax = 12, KindAt = 21, SpacingAt = 22,
                 BlockSizeAt = 23, OffsetsAt = 25;
constexpr uint8_t EndOfList = 0x00, SauceMark = 0x1A;
// The cell stream's control bytes, one byte each in every kind.
constexpr uint8_t GlyphEnd = 0x00, LineEnd = 0x0D, Descender = '&';
constexpr uint8_t HardBlank = 0xFF, Space = ' ';
// Outline letters: '@' a transparent place, A..N edges and corners, O..Q opaque blanks.
constexpr uint8_t OutlineGap = '@', OutlineFirst = 'A', OutlineLastLine = 'N', OutlineLast = 'Q';

TdfGlyph Scratch;  // the glyph a check walks into

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// --- Outline styles ---

// The box characters of one shape: single lines, double horizontal, double vertical, both.
struct Join {
  uint8_t Single, DoubleH, DoubleV, Both;
};
constexpr Join Horizontal = {0xC4, 0xCD, 0xC4, 0xCD}, Vertical = {0xB3, 0xB3, 0xBA, 0xBA},
               TopLeft = {0xDA, 0xD5, 0xD6, 0xC9}, TopRight = {0xBF, 0xB8, 0xB7, 0xBB},
               BottomLeft = {0xC0, 0xD4, 0xD3, 0xC8}, BottomRight = {0xD9, 0xBE, 0xBD, 0xBC},
               LeftTee = {0xB4, 0xB5, 0xB6, 0xB9}, RightTee = {0xC3, 0xC6, 0xC7, 0xCC};
enum Edge { Top = 1, Bottom = 2, Left = 4, Right = 8, NoEdge = 0 };
// Each line letter A..N: its shape and the edges whose doubling it follows, the horizontal one
// first. A top, B bottom, C left, D right edge; E..L the corners where two of them meet (E, F, K,
// L outside, G, H, I, J around a letter's holes); M and N the tees.
struct OutlinePiece {
  Join Shape;
  Edge H, V;
};
constexpr OutlinePiece Pieces[] = {
    {Horizontal, Top, NoEdge},   {Horizontal, Bottom, NoEdge}, {Vertical, NoEdge, Left},
    {Vertical, NoEdge, Right},   {TopLeft, Top, Left},         {TopRight, Top, Right},
    {TopLeft, Bottom, Right},    {TopRight, Bottom, Left},     {BottomLeft, Top, Right},
    {BottomRight, Top, Left},    {BottomLeft, Bottom, Left},   {BottomRight, Bottom, Right},
    {LeftTee, Top, Left},        {RightTee, Bottom, Right},
};
constexpr int LineStyles = 16;
// The block styles, A..N.
constexpr uint8_t BlockStyles[OutlineStyles - LineStyles][14] = {
    {0xDC, 0xDC, 0xDB, 0xDB, 0xDC, 0xDC, 0xDC, 0xDC, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xDF, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDF, 0xDF, 0xDF, 0xDB, 0xDB},
    {0xDF, 0xDC, 0xDE, 0xDD, 0xDE, 0xDD, 0xDC, 0xDC, 0xDF, 0xDF, 0xDE, 0xDD, 0xDB, 0xDB},
};

// Style s (1..16) doubles the edges of the bits of s - 1: top, bottom, left, right.
uint8_t OutlineChar(uint8_t letter, int style) {
  int k = letter - OutlineFirst;
  if (style > LineStyles) return BlockStyles[style - LineStyles - 1][k];
  int doubled = style - 1;
  const OutlinePiece& p = Pieces[k];
  bool h = doubled & p.H, v = doubled & p.V;
  return h && v ? p.Shape.Both : h ? p.Shape.DoubleH : v ? p.Shape.DoubleV : p.Shape.Single;
}

TdfCell CellOf(TdfKind kind, uint8_t ch, uint8_t attr, int style) {
  if (kind == TdfKind::Colour) return {ch == HardBlank ? Space : ch, attr, TdfInk::Own};
  if (kind == TdfKind::Block) return {ch == HardBlank ? Space : ch, 0, TdfInk::Current};
  if (ch == OutlineGap) return {Space, 0, TdfInk::None};
  if (ch >= OutlineFirst && ch <= OutlineLastLine) return {OutlineChar(ch, style), 0, TdfInk::Current};
  if (ch > OutlineLastLine && ch <= OutlineLast) return {Space, 0, TdfInk::Current};
  return {ch, 0, TdfInk::Current};
}

// --- Glyphs ---

// Walks the glyph at `at` of the font's data into out; false when it is damaged: its header or
// cells run past the data, a size is 0 or beyond the limits, or a line or the line count is.
// A line's '&' (the font editor's mark of a line below the base line) is not drawn.
bool WalkGlyph(const TdfFile& file, const TdfFont& f, uint16_t at, int style, TdfGlyph& out) {
  if (size_t{at} + 2 > f.BlockSize) return false;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(file.Bytes.data()) + f.DataAt;
  int width = data[at], height = data[at + 1];
  if (width == 0 || width > TdfGlyphColsMax || height == 0 || height > TdfGlyphRowsMax) return false;
  out.Width = width;
  out.Lines = 0;
  int cells = 0;
  bool open = false;  // the current line has begun
  size_t cellBytes = f.Kind == TdfKind::Colour ? 2 : 1;
  for (size_t p = size_t{at} + 2; p < f.BlockSize;) {
    uint8_t b = data[p];
    if (b == GlyphEnd || b == LineEnd) {
      if (b == LineEnd || open) {
        if (out.Lines == TdfGlyphRowsMax) return false;
        out.LineCells[out.Lines++] = cells;
      }
      if (b == GlyphEnd) return true;
      cells = 0;
      open = false;
      p++;
      continue;
    }
    open = true;
    if (b == Descender) {
      p++;
      continue;
    }
    if (p + cellBytes > f.BlockSize || cells == TdfGlyphColsMax || out.Lines == TdfGlyphRowsMax) return false;
    out.Cells[out.Lines][cells++] = CellOf(f.Kind, b, cellBytes == 2 ? data[p + 1] : 0, style);
    p += cellBytes;
  }
  return false;  // no end before the data's end
}

// Each letter's glyph walked once (letters sharing a glyph share the walk).
void CheckGlyphs(const TdfFile& file, TdfFont& f) {
  f.Letters = f.Damaged = 0;
  for (int i = 0; i < TdfLetters; i++) {
    uint16_t at = f.GlyphAt[i];
    if (at == TdfNoGlyph) continue;
    int same = 0;
    while (same < i && Word(file.Bytes, f.DataAt - FontHeaderBytes + OffsetsAt + 2 * same) != at) same++;
    bool sound = same < i ? f.GlyphAt[same] != TdfNoGlyph : WalkGlyph(file, f, at, DefaultOutlineStyle, Scratch);
    if (!sound) f.GlyphAt[i] = TdfNoGlyph;
    (sound ? f.Letters : f.Damaged)++;
  }
}

enum class FontRead { Read, Skipped, Damaged };

// The font whose header starts at pos; pos moves past its data unless it is damaged.
FontRead ReadFont(const std::string& b, size_t& pos, TdfFont& f) {
  if (pos + FontHeaderBytes > b.size() || std::memcmp(b.data() + pos, Sentinel, sizeof Sentinel) != 0)
    return FontRead::Damaged;
  uint16_t blockSize = Word(b, pos + BlockSizeAt);
  size_t dataAt = pos + FontHeaderBytes;
  if (dataAt + blockSize > b.size()) return FontRead::Damaged;
  size_t header = pos;
  pos = dataAt + blockSize;
  uint8_t kind = static_cast<uint8_t>(b[header + KindAt]);
  if (kind > static_cast<uint8_t>(TdfKind::Colour)) return FontRead::Skipped;
  f.Name.clear();
  size_t nameLen = static_cast<uint8_t>(b[header + NameLenAt]);
  for (size_t k = 0; k < nameLen && k < NameMax; k++)
    if (b[header + NameAt + k] != '\0') f.Name += b[header + NameAt + k];
  f.Kind = static_cast<TdfKind>(kind);
  // Stored as spacing + 1; some converters store 0 for none.
  int spacing = static_cast<uint8_t>(b[header + SpacingAt]) - 1;
  f.Spacing = spacing < 0 ? 0 : spacing > TdfSpacingMax ? TdfSpacingMax : spacing;
  f.DataAt = static_cast<uint32_t>(dataAt);
  f.BlockSize = blockSize;
  for (int i = 0; i < TdfLetters; i++) f.GlyphAt[i] = Word(b, header + OffsetsAt + 2 * i);
  return FontRead::Read;
}

// A font ends the list where the file ends, at a 00h (some writers close the list with it) or at
// the 1Ah before a SAUCE record; a 00h just before a sentinel is a stray separator.
bool ListEnds(const std::string& b, size_t& pos) {
  if (pos == b.size() || static_cast<uint8_t>(b[pos]) == SauceMark) return true;
  if (static_cast<uint8_t>(b[pos]) != EndOfList) return false;
  if (pos + 1 + sizeof Sentinel <= b.size() && std::memcmp(b.data() + pos + 1, Sentinel, sizeof Sentinel) == 0) {
    pos++;
    return false;
  }
  return true;
}

}  // namespace

TdfError ParseTdf(TdfFile& file) {
  file.Count = file.DamagedFonts = file.DamagedLetters = 0;
  const std::string& b = file.Bytes;
  if (b.size() < SignatureBytes || std::memcmp(b.data(), Signature, SignatureBytes) != 0) return TdfError::NotTdf;
  size_t pos = SignatureBytes;
  while (!ListEnds(b, pos)) {
    if (file.Count == TdfFontsMax) {
      file.DamagedFonts++;
      break;
    }
    TdfFont& f = file.Fonts[file.Count];
    FontRead r = ReadFont(b, pos, f);
    if (r != FontRead::Read) file.DamagedFonts++;
    if (r == FontRead::Damaged) break;  // where the next font starts is not known
    if (r == FontRead::Skipped) continue;
    CheckGlyphs(file, f);
    if (f.Letters == 0 && f.Damaged > 0) {  // nothing of it can be stamped
      file.DamagedFonts++;
      continue;
    }
    file.DamagedLetters += f.Damaged;
    file.Count++;
  }
  return file.Count == 0 ? TdfError::NoFont : TdfError::None;
}

bool DecodeTdfGlyph(const TdfFile& file, int font, uint8_t letter, int style, TdfGlyph& out) {
  if (font < 0 || font >= file.Count || letter < TdfFirstLetter || letter >= TdfFirstLetter + TdfLetters) return false;
  if (style < 1 || style > OutlineStyles) style = DefaultOutlineStyle;
  const TdfFont& f = file.Fonts[font];
  uint16_t at = f.GlyphAt[letter - TdfFirstLetter];
  return at != TdfNoGlyph && WalkGlyph(file, f, at, style, out);
}

const char* TdfKindName(TdfKind kind) {
  switch (kind) {
    case TdfKind::Outline: return "outline";
    case TdfKind::Block: return "block";
    case TdfKind::Colour: return "colour";
  }
  return "";
}
