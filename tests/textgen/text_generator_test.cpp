// The text generator driven from the Effects menu: choosing a font module, typing, stamping.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "canvas/canvas.h"
#include "pc/dos.h"
#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "support/menu_script.h"
#include "support/session.h"
#include "textgen/font_module.h"
#include "ui/graphics.h"

using namespace session;
namespace hl = pc::headless;

namespace {

// Glyphs A, B and C of width 4 and height 2, each row "<letter>..." so stamps can be told apart.
const char* const FourWide =
    ">A\r\n4\r\n2\r\nAAAA\r\naaaa\r\n>B\r\n4\r\n2\r\nBBBB\r\nbbbb\r\n>C\r\n4\r\n2\r\nCCCC\r\ncccc\r\n";
const char* const OneWide = ">A\r\n1\r\n1\r\nX\r\n";

struct TextGenerator : ::testing::Test {
  ScratchFolder folder{"textgen"};
  std::string dir = folder.Dir;
  void SetUp() override {
    std::ofstream(dir + "/vier.chr", std::ios::binary) << FourWide;
    std::ofstream(dir + "/eins.chr", std::ios::binary) << OneWide;
    Begin();
  }
};

void OpenGenerator(const std::string& font) {
  ChooseItem(EffectsMenu, 10);  // Textgenerator
  EnterFileName(font);
}

// The text (UTF-8) in the error box or the window, whose fill is colour 1.
bool TextShows(const Screen& shot, int x, int y, const char* utf8) { return session::TextShows(shot, x, y, Dos(utf8)); }

std::string Row(int x, int y, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>(CharPlane[x + i][y]);
  return s;
}
}  // namespace

TEST_F(TextGenerator, GlyphsFollowAtWidthPlusOneAndSpacesTakeThreeColumns) {
  ClickCell(10, 5);
  hl::Click(18 * 2 + 470, 260);  // green letters
  OpenGenerator("vier.chr");
  hl::Type("ab c");
  hl::Key(KeyEnter, 0x1C);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Row(10, 5, 17), "AAAA BBBB    CCCC");
  EXPECT_EQ(Row(10, 6, 17), "aaaa bbbb    cccc");
  EXPECT_EQ(ForePlane[10][5], 2);
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 0);
}

TEST_F(TextGenerator, StampingIsCutAtTheCanvasEdges) {
  ClickCell(76, 29);
  OpenGenerator("vier.chr");
  hl::Type("a");
  hl::Key(KeyEnter, 0x1C);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Row(76, 29, 4), "AAAA");
  EXPECT_EQ(CharPlane[80][29], Space);
  EXPECT_EQ(CharPlane[76][30], Space);
}

TEST_F(TextGenerator, EditingKeysAndTheEmptyText) {
  struct Case {
    const char* name;
    std::string keys;
    const char* stamped;
  } cases[] = {
      {"backspace at the start changes nothing", "\bab", "AAAA BBBB"},
      {"backspace removes the last character", "abc\b", "AAAA BBBB "},
      {"an arrow key adds two characters", std::string("a\0H", 3), "AAAA "},
      {"OK with an empty text stamps nothing", "", "         "},
  };
  for (const Case& c : cases) {
    Begin();
    ClickCell(0, 2);
    OpenGenerator("vier.chr");
    for (char k : c.keys) hl::Key(static_cast<uint8_t>(k), k == 'H' ? 0x48 : 0);
    hl::Wait(2);
    hl::Click(490, 212);  // OK
    ASSERT_EQ(RunEditor(), 0);
    std::string expected = c.stamped;
    EXPECT_EQ(Row(0, 2, static_cast<int>(expected.size())), expected) << c.name;
  }
}

// Ctrl+G types code 07h into the text, and the text is written through the console.
TEST_F(TextGenerator, ABellInTheTextBeeps) {
  ClickCell(0, 2);
  OpenGenerator("vier.chr");
  hl::Type("a");
  int beepsBefore = -1;
  hl::Then([&] { beepsBefore = static_cast<int>(hl::Tones().size()); });
  hl::Key(0x07, 0x22, pc::ShiftCtrl);
  hl::Wait(60);
  hl::Key(KeyEnter, 0x1C);
  ASSERT_EQ(RunEditor(), 0);
  ASSERT_GE(beepsBefore, 0);
  ASSERT_GT(static_cast<int>(hl::Tones().size()), beepsBefore);
  EXPECT_EQ(hl::Tones()[beepsBefore].hz, 896);
}

TEST_F(TextGenerator, AbbruchStampsNothing) {
  ClickCell(0, 2);
  OpenGenerator("vier.chr");
  hl::Type("abc");
  hl::Click(550, 212);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Row(0, 2, 4), "    ");
}

TEST_F(TextGenerator, FontLadenSwitchesTheFontAndKeepsTheText) {
  ClickCell(0, 2);
  OpenGenerator("vier.chr");
  hl::Type("aa");
  hl::Click(520, 192);  // "Font laden"
  hl::Wait(20);
  EnterFileName("eins.chr");
  hl::Key(KeyEnter, 0x1C);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Row(0, 2, 4), "X X ");
}

// Chooses the font, captures the error box, answers it and types a "z"; the box as it was shown.
Screen ErrorBoxOnChoosing(const char* font) {
  ClickCell(0, 2);
  OpenGenerator(font);
  Screen box;
  CaptureAt(box);
  hl::Key(KeyEnter, 0x1C);
  hl::Wait(15);
  hl::Type("z");
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'z') << "the editor goes on, the cursor at (0, 0)";
  EXPECT_EQ(CharPlane[0][2], Space) << "nothing was stamped";
  return box;
}

TEST_F(TextGenerator, AFontThatCannotBeReadGetsTheErrorBox) {
  ASSERT_EQ(mkdir((dir + "/ordner.chr").c_str(), 0755), 0);
  Screen box = ErrorBoxOnChoosing("ordner.chr");
  EXPECT_EQ(Pixel(box, 300, 150), 9);
  EXPECT_TRUE(TextShows(box, 128, 110, "Schriftmodul konnte nicht gelesen werden."));
}

// A module of 2 GB was read whole for every glyph: 35 s before the window showed. It is
// refused after its first megabyte, with the box, and the editor goes on.
TEST_F(TextGenerator, AHugeFontModuleIsRefusedWithTheBox) {
  std::ofstream(folder.Host("riesig.chr"), std::ios::binary) << FourWide;
  ASSERT_EQ(truncate(folder.Host("riesig.chr").c_str(), 2LL << 30), 0);
  Screen box = ErrorBoxOnChoosing("riesig.chr");
  EXPECT_TRUE(TextShows(box, 128, 110, "Schriftmodul zu groß (mehr als 1 MB)."));
  EXPECT_TRUE(TextShows(box, 128, 124, "DOS-Fehler 8: nicht genug Speicher"));
}

// Two modules code page 437 lists alike ("???.chr"): the typed name could mean either, and the
// box says so instead of taking one.
TEST_F(TextGenerator, AFontNameListedAlikeIsRefusedWithTheBox) {
  std::ofstream(folder.Host("кот.chr"), std::ios::binary) << FourWide;
  std::ofstream(folder.Host("пёс.chr"), std::ios::binary) << OneWide;
  Screen box = ErrorBoxOnChoosing("???.chr");
  EXPECT_TRUE(TextShows(box, 128, 110, "Schriftmodul konnte nicht gelesen werden."));
  EXPECT_TRUE(ErrorBoxShows(box, pc::DosNameAmbiguous));
}
