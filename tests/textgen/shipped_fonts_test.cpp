// The font modules and TheDraw fonts in fonts/: each has every character a user is likely to
// type, and each glyph fits the dialog's preview field, eight rows high.
#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas.h"
#include "hosts/headless/headless.h"
#include "support/host_files.h"
#include "textgen/font_module.h"
#include "textgen/tdf_font.h"

namespace {

constexpr int PreviewRows = 8;  // canvas rows 18..25 of the text generator's preview

std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  return dos;
}

bool RowHasInk(int row) {
  for (int x = 0; x < ShownCols; x++)
    if (CharPlane[x][row] != Space) return true;
  return false;
}

}  // namespace

TEST(ShippedFonts, EveryFontHasLettersDigitsPunctuationAndTheGermanCharacters) {
  const std::string wanted =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-:;'\"()/+=&#"
      "\x8E\x99\x9A\x84\x94\x81\xE1";  // Ä Ö Ü ä ö ü ß in code page 437
  for (const char* font : {"blocks.chr", "lines.chr", "shade.chr"}) {
    for (char letter : wanted) {
      SCOPED_TRACE(testing::Message() << font << ", code " << int(static_cast<uint8_t>(letter)));
      pc::headless::Start();
      CanvasReset();
      FontModuleReset();
      FontPath = DosPathOf(std::string(ANSIMAL_SOURCE_FONT_DIR) + "/" + font);
      ASSERT_EQ(PutGlyph(static_cast<uint8_t>(letter), 0, 0, CanvasCols, ShownRows, GlyphStamp), 0);
      EXPECT_GT(TextGenX, 1);
      bool ink = false;
      for (int y = 0; y < PreviewRows; y++) ink = ink || RowHasInk(y);
      EXPECT_TRUE(ink);
      EXPECT_FALSE(RowHasInk(PreviewRows));
    }
  }
}

TEST(ShippedFonts, TheTheDrawFileHoldsAFontOfEachKindWithEveryLetterAndDigit) {
  static TdfFile file;
  file.Bytes = ReadHost(std::string(ANSIMAL_SOURCE_FONT_DIR) + "/ansimal.tdf");
  ASSERT_EQ(ParseTdf(file), TdfError::None);
  ASSERT_EQ(file.Count, 3);
  EXPECT_EQ(file.DamagedFonts + file.DamagedLetters, 0);
  bool kinds[3] = {};
  static TdfGlyph glyph;
  for (int n = 0; n < file.Count; n++) {
    kinds[static_cast<int>(file.Fonts[n].Kind)] = true;
    for (char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-:;'\"()/+=&#")) {
      SCOPED_TRACE(testing::Message() << file.Fonts[n].Name << ", " << letter);
      ASSERT_TRUE(DecodeTdfGlyph(file, n, static_cast<uint8_t>(letter), DefaultOutlineStyle, glyph));
      EXPECT_LE(glyph.Lines, PreviewRows);
    }
  }
  EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2]);
}
