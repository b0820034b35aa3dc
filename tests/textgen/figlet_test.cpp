// FIGlet fonts converted to font modules, checked by stamping their glyphs: Debian's standard
// font against the figlet program itself, the code page mapping on a fixture, malformed fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "hosts/headless/headless.h"
#include "textgen/figlet.h"
#include "textgen/font_module.h"

namespace {

const std::string StandardFont = "/usr/share/figlet/standard.flf";

std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  return dos;
}

bool Exists(const std::string& hostPath) { return std::ifstream(hostPath).good(); }

void StartWithFont(const std::string& chrHostPath) {
  pc::headless::Start();
  CanvasReset();
  FontModuleReset();
  FontPath = DosPathOf(chrHostPath);
}

int Stamp(uint8_t letter) { return PutGlyph(letter, TextGenX, 0, CanvasCols, ShownRows, GlyphStamp); }

std::string PlaneRow(int row, int first, int count) {
  std::string text;
  for (int x = first; x < first + count && x < ShownCols; x++) text += static_cast<char>(CharPlane[x][row]);
  return text;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The rows figlet prints, or none when it cannot be run.
std::vector<std::string> FigletRows(const std::string& args) {
  std::vector<std::string> rows;
  FILE* pipe = popen(("figlet " + args + " 2>/dev/null").c_str(), "r");
  if (!pipe) return rows;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) rows.push_back(TrimRight(line));
  if (pclose(pipe) != 0) rows.clear();
  return rows;
}

}  // namespace

TEST(FigletConverter, StandardFontStampsHiAsFigletPrintsItAtFullWidth) {
  if (!Exists(StandardFont)) GTEST_SKIP() << "no " << StandardFont;
  std::vector<std::string> expected = FigletRows("-W -f " + StandardFont + " HI");
  if (expected.empty()) GTEST_SKIP() << "figlet cannot be run";

  const std::string chr = testing::TempDir() + "standard_hi.chr";
  std::string error;
  ASSERT_TRUE(ConvertFigletFile(StandardFont, chr, error)) << error;
  StartWithFont(chr);
  ASSERT_EQ(Stamp('H'), 0);
  int widthH = TextGenX - 1;
  ASSERT_EQ(Stamp('I'), 0);
  int widthI = TextGenX - 1 - (widthH + 1);
  ASSERT_GT(widthH, 0);
  ASSERT_GT(widthI, 0);

  for (size_t j = 0; j < expected.size(); j++) {
    std::string withoutGap = PlaneRow(j, 0, widthH) + PlaneRow(j, widthH + 1, widthI);
    EXPECT_EQ(PlaneRow(j, widthH, 1), " ") << "row " << j;
    EXPECT_EQ(TrimRight(withoutGap), expected[j]) << "row " << j;
  }
  EXPECT_EQ(TrimRight(PlaneRow(expected.size(), 0, ShownCols)), "");
}

TEST(FigletConverter, CodesAndGlyphCharactersAreMappedToCodePage437) {
  const std::string chr = testing::TempDir() + "german.chr";
  std::string error;
  ASSERT_TRUE(ConvertFigletFile(ANSIMAL_TEST_DIR "/textgen/fixtures/german.flf", chr, error)) << error;
  struct Case {
    uint8_t Code;      // code page 437 byte looked up
    std::string Top;   // the glyph's rows as stamped; empty when the module lacks the glyph
    std::string Bottom;
  };
  const Case cases[] = {
      {'A', "[A]", " A "},             // end marks gone, hard blanks are spaces
      {'@', "[@]", " @ "},             // the end mark's own character stays inside the row
      {0x8E, "[\x8E]", " \x8E "},      // 196 A with diaeresis
      {0x99, "[\x99]", " \x99 "},      // 214
      {0x9A, "[\x9A]", " \x9A "},      // 220
      {0x84, "<\x84>", " \x84 "},      // 228, replaced by a later tagged definition past a negative code
      {0x94, "[\x94]", " \x94 "},      // 246
      {0x81, "[\x81]", " \x81 "},      // 252
      {0xE1, "[\xE1]", " \xE1 "},      // 223 sharp s
      {0xB0, "[\xB0]", " \xB0 "},      // 0x2591, hexadecimal tag
      {0x9C, "[\x9C]", " \x9C "},      // 0243, octal tag: pound sign
      {0xE6, "[\xE6]", " \xE6 "},      // 181, decimal tag: micro sign
      {0xB1, "[?]", " ? "},            // a glyph character the code page lacks
      {0x01, "[\x01]", " \x01 "},      // 0x263A, a smiling face
      {0xB2, "", ""},                  // zero width: the font leaves it out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int(c.Code));
    StartWithFont(chr);
    ASSERT_EQ(Stamp(c.Code), 0);
    EXPECT_EQ(TextGenX, c.Top.empty() ? 0 : c.Top.size() + 1);
    EXPECT_EQ(TrimRight(PlaneRow(0, 0, 4)), TrimRight(c.Top));
    EXPECT_EQ(PlaneRow(1, 0, c.Bottom.size()), c.Bottom);
  }
}

TEST(FigletConverter, MalformedFontsGetAOneLineMessageAndNoModule) {
  struct Case {
    const char* Name;
    const char* Text;
    const char* Message;  // part of the message
  };
  const Case cases[] = {
      {"empty", "", "not a FIGlet font"},
      {"other_text", "hello\nworld\n", "not a FIGlet font"},
      {"short_header", "flf2a$ 6 5\n", "header lacks"},
      {"zero_height", "flf2a$ 0 0 10 0 0\n", "height 0"},
      {"comments_past_end", "flf2a$ 2 2 10 0 5\ncomment\n", "comment count 5"},
      {"cut_short", "flf2a$ 1 1 10 0 0\n $@@\n!@@\n", "ends inside the character with code 34"},
      {"cr_only", "flf2a$ 1 1 10 0 1\rcomment\r $@@\r!@@\r", "lines end with CR alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string flf = testing::TempDir() + c.Name + ".flf";
    const std::string chr = testing::TempDir() + c.Name + ".chr";
    std::remove(chr.c_str());
    std::ofstream(flf, std::ios::binary) << c.Text;
    std::string error;
    EXPECT_FALSE(ConvertFigletFile(flf, chr, error));
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(Exists(chr));
  }
  std::string error;
  EXPECT_FALSE(ConvertFigletFile(testing::TempDir() + "no_such_font.flf", testing::TempDir() + "x.chr", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}
