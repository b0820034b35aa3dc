// Reading TheDraw font files made here: the three kinds and several fonts in one file, the
// outline styles, what a glyph's cells hold, and damaged files refused or their damage left out.
#include <gtest/gtest.h>

#include <string>

#include "support/tdf_builder.h"
#include "textgen/tdf_font.h"

namespace {

// Feeds TheDraw files built in memory to ParseTdf and checks the font list, the damage counts and
// single decoded letters. Parse puts the bytes into the shared File, DecodeTdfGlyph then fills the
// shared Glyph from it, and Chars reads one line of that, so a test has to go in this order and
// check before the next call overwrites the result. Damage is made by patching bytes at fixed
// positions behind the 20-byte signature.
TdfFile File;  // large: kept out of the stack
TdfGlyph Glyph;

TdfError Parse(const std::string& bytes) {
  File.Bytes = bytes;
  return ParseTdf(File);
}

// Takes only the cells the line has, without padding to the glyph's width; line must be below
// Glyph.Lines.
std::string Chars(int line) {
  std::string s;
  for (int i = 0; i < Glyph.LineCells[line]; i++) s += static_cast<char>(Glyph.Cells[line][i].Ch);
  return s;
}

// Five bytes as stored: width, height, the two characters and the closing 00h. The byte positions
// patched further down count on this.
const std::string SmallA = tdf::Glyph(2, 1, {"ab"});

}  // namespace

TEST(TdfFont, SeveralFontsOfEachKindAreIndexedWithNameKindSpacingAndLetters) {
  ASSERT_EQ(Parse(tdf::File({{"UMRISS", tdf::Outline, 0, {{'A', SmallA}}},
                             {"KLOTZ", tdf::Block, 40, {{'A', SmallA}, {'~', SmallA}, {'!', SmallA}}},
                             {"TWELVE CHARS", tdf::Colour, 3, {{'Z', tdf::Glyph(1, 1, {tdf::Coloured("x", 0x1E)})}}}})),
            TdfError::None);
  ASSERT_EQ(File.Count, 3);
  EXPECT_EQ(File.Fonts[0].Name, "UMRISS");
  EXPECT_EQ(File.Fonts[0].Kind, TdfKind::Outline);
  EXPECT_EQ(File.Fonts[0].Spacing, 0);
  EXPECT_EQ(File.Fonts[1].Kind, TdfKind::Block);
  EXPECT_EQ(File.Fonts[1].Spacing, 40);
  EXPECT_EQ(File.Fonts[1].Letters, 3);
  EXPECT_EQ(File.Fonts[2].Name, "TWELVE CHARS");
  EXPECT_EQ(File.Fonts[2].Kind, TdfKind::Colour);
  EXPECT_EQ(File.DamagedFonts + File.DamagedLetters, 0);
  EXPECT_TRUE(DecodeTdfGlyph(File, 1, '~', DefaultOutlineStyle, Glyph));
  EXPECT_FALSE(DecodeTdfGlyph(File, 1, 'B', DefaultOutlineStyle, Glyph));
  // A blank can have no glyph: the letter table starts at '!' (33).
  EXPECT_FALSE(DecodeTdfGlyph(File, 1, ' ', DefaultOutlineStyle, Glyph));
  ASSERT_TRUE(DecodeTdfGlyph(File, 2, 'Z', DefaultOutlineStyle, Glyph));
  EXPECT_EQ(Glyph.Cells[0][0].Ch, 'x');
  EXPECT_EQ(Glyph.Cells[0][0].Attr, 0x1E);
  EXPECT_EQ(Glyph.Cells[0][0].Ink, TdfInk::Own);
}

TEST(TdfFont, OutlineLettersAreDrawnInTheChosenStyle) {
  // One glyph holds the whole outline alphabet, so a single decode shows a style's full mapping. A
  // is cell 0, O cell 14, @ cell 17 and x cell 18.
  ASSERT_EQ(Parse(tdf::File({{"O", tdf::Outline, 1, {{'A', tdf::Glyph(19, 1, {"ABCDEFGHIJKLMNOPQ@x"})}}}})),
            TdfError::None);
  struct Case {
    int style;
    const char* chars;  // A..N in code page 437, then O P Q blank, @ transparent, x as it is
  } cases[] = {
      {1, "\xC4\xC4\xB3\xB3\xDA\xBF\xDA\xBF\xC0\xD9\xC0\xD9\xB4\xC3   \x20x"},
      {DefaultOutlineStyle, "\xCD\xC4\xB3\xBA\xD5\xBB\xD6\xBF\xC8\xBE\xC0\xBD\xB5\xC7    x"},
      {16, "\xCD\xCD\xBA\xBA\xC9\xBB\xC9\xBB\xC8\xBC\xC8\xBC\xB9\xCC    x"},
      {17, "\xDC\xDC\xDB\xDB\xDC\xDC\xDC\xDC\xDB\xDB\xDB\xDB\xDB\xDB    x"},
      {19, "\xDF\xDC\xDE\xDD\xDE\xDD\xDC\xDC\xDF\xDF\xDE\xDD\xDB\xDB    x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ASSERT_TRUE(DecodeTdfGlyph(File, 0, 'A', c.style, Glyph));
    EXPECT_EQ(Chars(0), c.chars);
    // O and @ both read as a blank in Ch; only Ink tells them apart.
    EXPECT_EQ(Glyph.Cells[0][14].Ink, TdfInk::Current);  // O: an opaque blank
    EXPECT_EQ(Glyph.Cells[0][17].Ink, TdfInk::None);     // @: the cell stays as it is
  }
}

TEST(TdfFont, LinesEndAtCarriageReturnsAndTheDescenderMarkIsNotDrawn) {
  // The literal is split because \x02ab would be read as one hex escape, and the 00h is added as a
  // char because a C string ends there. The last CR before it opens no third line.
  std::string twoForms = std::string("\x03\x02" "ab\rcd&\r") + '\0';  // "... 0D 00" ends as well
  ASSERT_EQ(Parse(tdf::File({{"B", tdf::Block, 1, {{'A', twoForms}, {'B', tdf::Glyph(1, 1, {"\xFF", "", "z"})}}}})),
            TdfError::None);
  ASSERT_TRUE(DecodeTdfGlyph(File, 0, 'A', 1, Glyph));
  EXPECT_EQ(Glyph.Width, 3);
  ASSERT_EQ(Glyph.Lines, 2);
  EXPECT_EQ(Chars(0), "ab");
  EXPECT_EQ(Chars(1), "cd");
  ASSERT_TRUE(DecodeTdfGlyph(File, 0, 'B', 1, Glyph));
  // The glyph declares height 1, yet all three of its rows are read.
  ASSERT_EQ(Glyph.Lines, 3);
  EXPECT_EQ(Chars(0), " ");  // the hard blank
  EXPECT_EQ(Glyph.LineCells[1], 0);
  EXPECT_EQ(Chars(2), "z");
}

TEST(TdfFont, TheLargestGlyphsReadAndLargerOnesAreLeftOut) {
  std::vector<std::string> tall(TdfGlyphRowsMax, std::string(TdfGlyphColsMax, '#'));
  // B has one row too many and C one cell too many in row 3, while D breaks the limit by its
  // declared width alone, with a single character drawn. The font stays because A still reads.
  std::vector<std::string> taller = tall;
  taller.push_back("#");
  std::vector<std::string> wider = tall;
  wider[3] += '#';
  ASSERT_EQ(Parse(tdf::File({{"G", tdf::Block, 1,
                              {{'A', tdf::Glyph(TdfGlyphColsMax, TdfGlyphRowsMax, tall)},
                               {'B', tdf::Glyph(30, 12, taller)},
                               {'C', tdf::Glyph(30, 12, wider)},
                               {'D', tdf::Glyph(TdfGlyphColsMax + 1, 1, {"#"})}}}})),
            TdfError::None);
  EXPECT_TRUE(DecodeTdfGlyph(File, 0, 'A', 1, Glyph));
  EXPECT_EQ(Glyph.Lines, TdfGlyphRowsMax);
  EXPECT_EQ(File.Fonts[0].Letters, 1);
  EXPECT_EQ(File.Fonts[0].Damaged, 3);
}

TEST(TdfFont, TheEndsOfTheFontListAreKnownAndOtherBytesThereAreDamage) {
  std::string one = tdf::File({{"A", tdf::Block, 1, {{'A', SmallA}}}});
  std::string two = tdf::File({{"A", tdf::Block, 1, {{'A', SmallA}}}, {"B", tdf::Block, 1, {{'A', SmallA}}}});
  // A 00h decides how the same four bytes count: junk behind it is ignored, junk without it is one
  // damaged font.
  struct Case {
    const char* what;
    std::string bytes;
    int fonts, damagedFonts;
  } cases[] = {
      {"closed by 00h", one + '\0' + "junk", 1, 0},
      {"a SAUCE record after 1Ah", one + "\x1ASAUCE00", 1, 0},
      {"a stray 00h between fonts", two.substr(0, one.size() + 1) + '\0' + two.substr(one.size() + 1), 2, 0},
      {"junk after the last font", one + "junk", 1, 1},
      {"a font cut short", two.substr(0, two.size() - 3), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Parse(c.bytes), TdfError::None);
    EXPECT_EQ(File.Count, c.fonts);
    EXPECT_EQ(File.DamagedFonts, c.damagedFonts);
  }
}

TEST(TdfFont, DamagedFilesAreRefusedAndDamagedGlyphsLeftOut) {
  std::string good = tdf::File({{"A", tdf::Block, 1, {{'A', SmallA}}}});
  std::string bigBlock = good, farOffset = good, noEnd = good, zeroWidth = good, zeroHeight = good;
  // The low byte of the data size, 23 bytes into the font header: 5 becomes 127, with only 5 bytes
  // left in the file.
  bigBlock[20 + 23] = '\x7F';                       // the data runs past the file
  // The letter table starts 25 bytes into the header with two bytes a letter, so B's entry is at
  // 20 + 25 + 2 * 33 = 111.
  farOffset[20 + 25 + 2 * ('B' - 33)] = '\x09';     // B's glyph at 9, past the data's 5 bytes
  noEnd.back() = 'c';                               // the glyph runs to the data's end
  // The 94 table entries end at 20 + 25 + 2 * 94 = 233, where A's glyph begins with its width; its
  // height follows at 234.
  zeroWidth[233] = '\0';
  zeroHeight[234] = '\0';
  std::string colourCut = tdf::File({{"C", tdf::Colour, 1, {{'A', std::string("\x01\x01") + "x"}}}});
  std::string unknownKind = tdf::File({{"X", 7, 1, {{'A', SmallA}}}, {"B", tdf::Block, 1, {{'A', SmallA}}}});
  struct Case {
    const char* what;
    std::string bytes;
    TdfError error;
    int damagedLetters;
  } cases[] = {
      {"no signature", "\x13TheDraw FONTS fil\x1A" + good.substr(20), TdfError::NotTdf, 0},
      {"shorter than the signature", good.substr(0, 12), TdfError::NotTdf, 0},
      {"a header cut short", good.substr(0, 100), TdfError::NoFont, 0},
      {"no sentinel", good.substr(0, 20) + "\x55\xAB" + good.substr(22), TdfError::NoFont, 0},
      {"data past the file", bigBlock, TdfError::NoFont, 0},
      {"an offset past the data", farOffset, TdfError::None, 1},
      // A font none of whose letters reads is a damaged font, and the file then holds none.
      {"a glyph without its end", noEnd, TdfError::NoFont, 0},
      {"width 0", zeroWidth, TdfError::NoFont, 0},
      {"height 0", zeroHeight, TdfError::NoFont, 0},
      {"a colour cell without its attribute", colourCut, TdfError::NoFont, 0},
      {"a font of no known kind", unknownKind, TdfError::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Parse(c.bytes), c.error);
    EXPECT_EQ(File.DamagedLetters, c.damagedLetters);
  }
  // File still holds the last case here, so the font of unknown kind has to stay at the end of the
  // table.
  EXPECT_EQ(File.Count, 1);
  EXPECT_EQ(File.Fonts[0].Name, "B");
  EXPECT_EQ(File.DamagedFonts, 1);
}

// Beside a sound font, one whose every letter is damaged is left out as a damaged font; a font
// without any letter is no damage and is offered.
TEST(TdfFont, AFontOfWhichNoLetterReadsIsLeftOut) {
  std::string zeroWidthA = SmallA;
  zeroWidthA[0] = '\0';
  std::string bytes = tdf::File({{"EMPTY", tdf::Block, 1, {}},
                                 {"CUT", tdf::Block, 1, {{'A', zeroWidthA}, {'B', zeroWidthA}}},
                                 {"GOOD", tdf::Block, 1, {{'A', SmallA}}}});
  ASSERT_EQ(Parse(bytes), TdfError::None);
  ASSERT_EQ(File.Count, 2);
  EXPECT_EQ(File.Fonts[0].Name, "EMPTY");
  EXPECT_EQ(File.Fonts[1].Name, "GOOD");
  EXPECT_EQ(File.DamagedFonts, 1);
  // CUT's two bad letters are not counted here, as the font already counts as damaged;
  // DamagedLetters covers only fonts that are kept.
  EXPECT_EQ(File.DamagedLetters, 0);
}

TEST(TdfFont, SharedGlyphsAreReadOnceAndFontsBeyondTheLimitAreLeftOut) {
  tdf::Font f{"S", tdf::Block, 1, {{'A', SmallA}}};
  std::string bytes = tdf::File(std::vector<tdf::Font>(TdfFontsMax + 1, f));
  // Patches the table of the first font only, bytes 45 to 232, so that '!' to '~' all point at A's
  // glyph. Shared offsets are no damage: all 94 letters count, and '~' decodes to "ab". The one
  // damaged font is the copy beyond TdfFontsMax.
  for (int i = 0; i < 94; i++) bytes[20 + 25 + 2 * i] = bytes[20 + 26 + 2 * i] = '\0';  // every letter at 0
  ASSERT_EQ(Parse(bytes), TdfError::None);
  EXPECT_EQ(File.Count, TdfFontsMax);
  EXPECT_EQ(File.DamagedFonts, 1);
  EXPECT_EQ(File.Fonts[0].Letters, 94);
  EXPECT_TRUE(DecodeTdfGlyph(File, 0, '~', 1, Glyph));
  EXPECT_EQ(Chars(0), "ab");
}
