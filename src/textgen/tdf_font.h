// TheDraw font files (.tdf): a collection of fonts, each outline, block or colour, read from the
// file's bytes into an index of fonts and checked glyphs; a glyph is then decoded into a grid of
// cells, its outline letters drawn in one of the outline styles. Knows nothing of the canvas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class TdfKind : uint8_t { Outline = 0, Block = 1, Colour = 2 };

constexpr int TdfFirstLetter = 33;  // '!'; the letters of a font run from here to '~'
constexpr int TdfLetters = 94;
constexpr int TdfFontsMax = 64;     // a font editor makes at most 34; more are not read
// 64 fonts with full character data take about 4.2 MB; a larger file is no font file.
constexpr size_t TdfFileBytesMax = size_t{4} << 20;
// A glyph wider than a canvas row or with more lines than the canvas has is damaged; the font
// editor draws at most 30 x 12.
constexpr int TdfGlyphColsMax = 80, TdfGlyphRowsMax = 30;
constexpr int TdfSpacingMax = 40;
constexpr uint16_t TdfNoGlyph = 0xFFFF;

// Outline glyphs hold the letters A..Q for edges and corners, drawn in a style chosen when
// stamping: styles 1..16 the single and double line combinations of the top, bottom, left and
// right edges (style 1 all single, style 16 all double), 17..19 half and full blocks.
constexpr int OutlineStyles = 19;
constexpr int DefaultOutlineStyle = 10;  // double top and right edges, as designers draw them

struct TdfFont {
  std::string Name;   // at most 12 bytes (code page 437), NULs dropped
  TdfKind Kind;
  int Spacing;        // 0..40: the columns a space takes
  uint32_t DataAt;    // file offset of the character data
  uint16_t BlockSize; // bytes of character data
  uint16_t GlyphAt[TdfLetters];  // each letter's glyph in the data; TdfNoGlyph if none or damaged
  int Letters;        // letters with a sound glyph
  int Damaged;        // letters whose glyph is damaged, and left out
};

enum class TdfError { None, NotTdf, NoFont, TooLarge };

struct TdfFile {
  std::string Bytes;            // the whole file
  int Count = 0;                // fonts read, 0..TdfFontsMax
  TdfFont Fonts[TdfFontsMax];
  int DamagedFonts = 0;         // fonts left out: of an unknown kind, with no letter that reads
                                // though some are there, or past a damaged place
  int DamagedLetters = 0;       // over all fonts read
};

// Indexes the fonts of file.Bytes. NotTdf without the signature; NoFont when not one font
// reads; what is damaged beyond the first sound font is counted and left out.
TdfError ParseTdf(TdfFile& file);

// --- Glyphs ---

enum class TdfInk : uint8_t {
  None,     // transparent: the cell keeps what it holds
  Current,  // the character in the current colours
  Own,      // the character in the glyph's own attribute (colour fonts)
};
struct TdfCell {
  uint8_t Ch;
  uint8_t Attr;  // PC text attribute: foreground bits 0..3, background 4..6, blink 7
  TdfInk Ink;
};
struct TdfGlyph {
  int Width;                  // columns the glyph takes, 1..TdfGlyphColsMax
  int Lines;                  // lines stored, descenders included
  int LineCells[TdfGlyphRowsMax];
  TdfCell Cells[TdfGlyphRowsMax][TdfGlyphColsMax];
};

// The glyph of `letter` in font `font`, outline letters drawn in `style` (1..OutlineStyles);
// false when the font has none.
bool DecodeTdfGlyph(const TdfFile& file, int font, uint8_t letter, int style, TdfGlyph& out);

const char* TdfKindName(TdfKind kind);  // "outline", "block", "colour"
