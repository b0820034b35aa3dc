// Glyph lookup and placing from font modules: the reader's edge cases over one fixture font,
// line ends, spacing, clipping in the planes and the preview's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "pc/dos.h"
#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "pc/vga.h"
#include "textgen/font_module.h"
#include "ui/graphics.h"

namespace {

constexpr uint8_t Red = 1, Blue = 4, White = 7, Black = 0;
constexpr uint8_t Filler = '.';

// C: is the host's root, so a host path is reached by its DOS spelling.
std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  return dos;
}

std::string Fixture(const char* name) {
  return DosPathOf(std::string(ANSIMAL_TEST_DIR) + "/textgen/fixtures/" + name);
}

// Every shown cell holds a filler in red on blue, so untouched cells can be told apart.
void StartWithFilledCanvas(const char* font) {
  pc::headless::Start();
  CanvasReset();
  FontModuleReset();
  FontPath = Fixture(font);
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      CharPlane[x][y] = Filler;
      ForePlane[x][y] = Red;
      BackPlane[x][y] = Blue;
    }
  ForeColor = White;
  BackColor = Black;
}

std::string PlaneRow(int row, int first, int count) {
  std::string text;
  for (int x = first; x < first + count; x++) text += static_cast<char>(CharPlane[x][row]);
  return text;
}

int Stamp(uint8_t letter) { return PutGlyph(letter, TextGenX, 0, CanvasCols, ShownRows, GlyphStamp); }

}  // namespace

TEST(PutGlyph, EdgeCasesOfTheFontFormat) {
  struct Case {
    uint8_t Letter;
    uint16_t Advance;               // TextGenX after stamping from column 0
    std::vector<std::string> Rows;  // columns 0..5 of rows 0.., "." where nothing was placed
  };
  const Case cases[] = {
      {'A', 4, {"A*A...", "*A*..."}},
      {'B', 5, {"......"}},                 // height 0: advances, places nothing
      {'C', 6, {"C....."}},                 // "  5" reads 5
      {'D', 1, {"D....."}},                 // "5 " reads 0
      {'E', 1, {"E....."}},                 // "5x" reads 0
      {'F', 11, {"F....."}},                // "$0a" reads 10
      {'G', 256, {"G....."}},               // "-1" is 255 as a byte
      {'H', 45, {"H....."}},                // 300 modulo 256
      {'I', 1, {"I....."}},                 // an empty line reads 0
      {'J', 3, {">K....", "JJ...."}},
      {'K', 1, {"......"}},                 // the row ">K" above is found first: "JJ" and ">K" read 0
      {'L', 4, {"L L..."}},
      {'M', 2, {"MMM..."}},                 // a row longer than W is placed whole
      {'N', 3, {"N.....", "NN...."}},       // "+2" and " $2"
      {'O', 2, {"oooooo", "Q....."}},       // the rest of a line over 255 characters is skipped
      {'P', 0, {"......"}},                 // ">P" inside a line is no marker
      {'Z', 0, {"......"}},                 // the marker is the file's last line
      {'Q', 0, {"......"}},                 // no such glyph
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("glyph ") + static_cast<char>(c.Letter));
    StartWithFilledCanvas("edges.chr");
    EXPECT_EQ(Stamp(c.Letter), pc::DosOk);
    EXPECT_EQ(TextGenX, c.Advance);
    for (size_t j = 0; j < c.Rows.size(); j++) EXPECT_EQ(PlaneRow(j, 0, 6), c.Rows[j]) << "row " << j;
  }
}

TEST(PutGlyph, SpaceBlanksTheCharacterAndKeepsTheCellsColours) {
  StartWithFilledCanvas("edges.chr");
  Stamp('L');
  const uint8_t chars[] = {'L', Space, 'L'}, fores[] = {White, Red, White}, backs[] = {Black, Blue, Black};
  for (int x = 0; x < 3; x++) {
    EXPECT_EQ(CharPlane[x][0], chars[x]) << x;
    EXPECT_EQ(ForePlane[x][0], fores[x]) << x;
    EXPECT_EQ(BackPlane[x][0], backs[x]) << x;
  }
}

TEST(PutGlyph, GlyphsFollowAtWidthPlusOne) {
  StartWithFilledCanvas("edges.chr");
  Stamp('A');
  Stamp('A');
  EXPECT_EQ(TextGenX, 8);
  EXPECT_EQ(PlaneRow(0, 0, 8), "A*A.A*A.");
  EXPECT_EQ(PlaneRow(1, 0, 8), "*A*.*A*.");
}

TEST(PutGlyph, LineEndsOfOtherSystemsAreRead) {
  for (const char* font : {"edges.chr", "lf_only.chr", "cr_only.chr"}) {
    SCOPED_TRACE(font);
    StartWithFilledCanvas(font);
    Stamp('A');
    EXPECT_EQ(TextGenX, 4);
    EXPECT_EQ(PlaneRow(0, 0, 4), "A*A.");
    EXPECT_EQ(PlaneRow(1, 0, 4), "*A*.");
  }
}

TEST(PutGlyph, StampingIsCutAtColumn79AndRow29) {
  struct Case {
    uint16_t RunningCol;  // TextGenX before the glyph
    uint16_t StartCol;
    int StartRow;
    std::string Row29;  // columns 76..80 of row 29
    std::string Row28;  // columns 76..80 of row 28
  };
  const Case cases[] = {
      {77, 77, 28, ".*A*.", ".A*A."},
      {78, 78, 28, "..*A.", "..A*."},   // column 80 stays blank
      {78, 78, 29, "..A*.", "....."},   // the glyph's second row would be row 30
      {60, 78, 29, "..A*.", "....."},   // the test is on the running column, the cells stop at 79
      {200, 76, 28, ".....", "....."},  // the running column is far beyond the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "running column " << c.RunningCol << ", row " << c.StartRow);
    StartWithFilledCanvas("edges.chr");
    CharPlane[ShownCols][28] = CharPlane[ShownCols][29] = Filler;  // to see column 80 stay as it was
    TextGenX = c.RunningCol;
    PutGlyph('A', c.StartCol, c.StartRow, CanvasCols, ShownRows, GlyphStamp);
    EXPECT_EQ(PlaneRow(29, 76, 5), c.Row29);
    EXPECT_EQ(PlaneRow(28, 76, 5), c.Row28);
    EXPECT_EQ(CharPlane[78][ShownRows], Space);
  }
}

// A glyph cell in the preview: the background bar, then the character's pixels in the text colour.
void ExpectPreviewCell(int col, int row, uint8_t ch, int text, int fill) {
  for (int dy = 0; dy < 8; dy++)
    for (int dx = 0; dx < 8; dx++) {
      bool set = pc::Font8x8[ch][dy] & (0x80 >> dx);
      ASSERT_EQ(pc::Vram[CellTop(row) + dy][CellLeft(col) + dx], set ? text : fill)
          << "cell " << col << "," << row << " pixel " << dx << "," << dy;
    }
}

void ExpectUntouchedCell(int col, int row, int colour) {
  for (int dy = 0; dy < 8; dy++)
    for (int dx = 0; dx < 8; dx++)
      ASSERT_EQ(pc::Vram[CellTop(row) + dy][CellLeft(col) + dx], colour) << "cell " << col << "," << row;
}

TEST(PutGlyph, PreviewDrawsTheCellsInTheCanvasGeometry) {
  constexpr int Ground = 3;
  StartWithFilledCanvas("edges.chr");
  SetFillStyle(SolidFill, Ground);
  Bar(0, 0, pc::ScreenWidth - 1, pc::ScreenHeight - 1);
  ForeColor = 2;
  BackColor = 4;
  const int text = 2 + 7, fill = 4 + 7;

  PutGlyph('L', 4, 18, 20, 26, GlyphPreview);
  ExpectPreviewCell(4, 18, 'L', text, fill);
  ExpectUntouchedCell(5, 18, Ground);  // the space
  ExpectPreviewCell(6, 18, 'L', text, fill);
  EXPECT_EQ(TextGenX, 4);

  // With the running column at 18 only the first character passes the limit of 20.
  TextGenX = 18;
  PutGlyph('A', 30, 24, 20, 26, GlyphPreview);
  ExpectPreviewCell(30, 24, 'A', text, fill);
  ExpectUntouchedCell(31, 24, Ground);
  ExpectPreviewCell(30, 25, '*', text, fill);
  ExpectUntouchedCell(31, 25, Ground);
  // Row 26 is the row limit.
  TextGenX = 0;
  PutGlyph('A', 40, 25, 49, 26, GlyphPreview);
  ExpectPreviewCell(40, 25, 'A', text, fill);
  ExpectUntouchedCell(40, 26, Ground);
  EXPECT_EQ(CharPlane[40][25], Filler);  // the planes are not touched
}

TEST(PutGlyph, UnreadableFontReportsTheDosErrorAndChangesNothing) {
  StartWithFilledCanvas("no_such_font.chr");
  TextGenX = 7;
  EXPECT_EQ(PutGlyph('A', 7, 0, CanvasCols, ShownRows, GlyphStamp), pc::DosFileNotFound);
  EXPECT_EQ(TextGenX, 7);
  EXPECT_EQ(PlaneRow(0, 7, 3), "...");
  EXPECT_EQ(LoadFontModule(Fixture("no_such_font.chr")), pc::DosFileNotFound);
  EXPECT_EQ(LoadFontModule(Fixture("edges.chr")), pc::DosOk);
}

// Every lookup read the whole file again, so a big module froze the editor. A module is read
// once: later changes to the file do not reach the glyphs, and a file refused (missing, or
// larger than any font module before its end mark) leaves the module held before in use.
TEST(LoadFontModule, AModuleIsReadOnceAndOnlyUpToTheLimit) {
  const std::string dir = testing::TempDir(), font = dir + "read_once.chr", big = dir + "big.chr";
  const std::string glyphA = ">A\r\n1\r\n1\r\nX\r\n";
  std::ofstream(font, std::ios::binary) << glyphA;
  StartWithFilledCanvas("edges.chr");
  FontPath = DosPathOf(font);
  ASSERT_EQ(LoadFontModule(FontPath), pc::DosOk);
  std::ofstream(font, std::ios::binary) << ">A\r\n1\r\n1\r\nY\r\n";
  ASSERT_EQ(Stamp('A'), pc::DosOk);
  EXPECT_EQ(PlaneRow(0, 0, 1), "X");

  struct Case {
    const char* name;
    size_t size;         // the file's size, zeros past the glyph
    bool endMarkFirst;   // a 1Ah right after the glyph
    int error;
  } cases[] = {
      {"exactly the limit", FontModuleBytesMax, false, pc::DosOk},
      {"one byte past the limit", FontModuleBytesMax + 1, false, pc::DosNotEnoughMemory},
      {"2 GB", size_t{2} << 30, false, pc::DosNotEnoughMemory},
      {"2 GB past an end mark", size_t{2} << 30, true, pc::DosOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(big, std::ios::binary) << ">A\r\n1\r\n1\r\nB\r\n" << (c.endMarkFirst ? "\x1A" : "");
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(c.size)), 0);
    StartWithFilledCanvas("edges.chr");
    FontPath = DosPathOf(font);
    ASSERT_EQ(LoadFontModule(FontPath), pc::DosOk);
    EXPECT_EQ(LoadFontModule(DosPathOf(big)), c.error);
    if (c.error == pc::DosOk) FontPath = DosPathOf(big);
    ASSERT_EQ(Stamp('A'), pc::DosOk);
    EXPECT_EQ(PlaneRow(0, 0, 1), c.error == pc::DosOk ? "B" : "Y");
  }
  std::remove(big.c_str());
  std::remove(font.c_str());
}
