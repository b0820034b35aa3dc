// TheDraw font files in the text generator, driven through the Effects menu and the real dialog:
// each kind stamped and checked cell by cell (characters, colours, attributes), "Font laden"
// stepping through a file's fonts, the outline styles, and damaged files refused with the box.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas/canvas.h"
#include "hosts/headless/headless.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"
#include "support/tdf_builder.h"
#include "ui/graphics.h"

using namespace session;
namespace hl = pc::headless;

namespace {

constexpr int FontButtonX = 520, FontButtonY = 192, OkX = 490, OkY = 212;
constexpr int GreenSwatchX = 18 * 2 + 470, SwatchY = 260;
constexpr uint8_t CtrlZ = 0x1A, ScanZ = 0x2C;

std::vector<std::string> Largest() { return std::vector<std::string>(12, std::string(30, '#')); }

// Four fonts: an outline font with spacing 0, a block font with spacing 40 and no B, a colour
// font, and the largest glyph the font editor makes.
const std::string Collection = tdf::File({
    {"UMRISS", tdf::Outline, 0, {{'A', tdf::Glyph(3, 2, {"EAF", "@KB"})}}},
    {"KLOTZ", tdf::Block, 40, {{'A', tdf::Glyph(2, 1, {"##"})}, {'C', tdf::Glyph(1, 1, {"c"})}}},
    {"FARBE", tdf::Colour, 2, {{'A', tdf::Glyph(2, 1, {tdf::Coloured("x", 0x1E) + tdf::Coloured("y", 0xC1)})}}},
    {"RIESIG", tdf::Block, 1, {{'A', tdf::Glyph(30, 12, Largest())}}},
});

std::string Row(int x, int y, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>(CharPlane[x + i][y]);
  return s;
}

// Pixels of the preview field other than its fill: the glyphs drawn there.
int PreviewInk(const Screen& shot) {
  int n = 0;
  for (int y = 151; y < 220; y++)
    for (int x = 26; x < 423; x++) n += Pixel(shot, x, y) != 7;
  return n;
}

struct TdfGenerator : ::testing::Test {
  ScratchFolder folder{"tdfgen"};
  void SetUp() override {
    WriteHost(folder.Host("satz.tdf"), Collection);
    WriteHost(folder.Host("eins.chr"), ">A\r\n1\r\n1\r\nX\r\n");
    Begin();
  }
};

// Opens the generator on satz.tdf at cell (x, y) in green on black and steps to font n.
void OpenAt(int x, int y, int font) {
  ClickCell(x, y);
  hl::Click(GreenSwatchX, SwatchY);
  ChooseItem(EffectsMenu, 10);  // Textgenerator
  EnterFileName("satz.tdf");
  for (int k = 1; k < font; k++) {
    hl::Click(FontButtonX, FontButtonY);
    hl::Wait(20);
  }
}

void StampText(const std::string& text) {
  hl::Type(text);
  hl::Key(KeyEnter, 0x1C);
}

}  // namespace

TEST_F(TdfGenerator, EachKindStampsItsCellsAtTheCursor) {
  struct Case {
    const char* what;
    int font, x, y;
    std::string text;
    std::function<void()> check;
  } cases[] = {
      {"outline in the default style, spacing 0, a transparent place", 1, 5, 3, "a a",
       [] {
         EXPECT_EQ(Row(5, 3, 7), "\xD5\xCD\xBB\x20\xD5\xCD\xBB");
         EXPECT_EQ(Row(5, 4, 7), " \xC0\xC4  \xC0\xC4");
         EXPECT_EQ(ForePlane[6][4], 2);
         EXPECT_NE(ForePlane[5][4], 2) << "the @ left the cell as it was";
         EXPECT_EQ(AttrPlane[6][4], NoAttrs);
       }},
      {"block, a missing letter skipped, spacing 40", 2, 0, 0, "ab c",
       [] {
         EXPECT_EQ(Row(0, 0, 3), "## ");
         EXPECT_EQ(CharPlane[43][0], 'c');
         EXPECT_EQ(ForePlane[43][0], 2);
         EXPECT_EQ(BackPlane[43][0], 0);
       }},
      {"colour: the glyph's own colours and attributes", 3, 10, 10, "a",
       [] {
         EXPECT_EQ(Row(10, 10, 2), "xy");
         EXPECT_EQ(ForePlane[10][10], 3);  // bright brown: yellow, bold
         EXPECT_EQ(BackPlane[10][10], 4);  // blue
         EXPECT_EQ(AttrPlane[10][10], AttrBold);
         EXPECT_EQ(ForePlane[11][10], 4);  // blue on red, blinking
         EXPECT_EQ(BackPlane[11][10], 1);
         EXPECT_EQ(AttrPlane[11][10], AttrBlink);
       }},
      {"the largest glyph cut at the canvas's edges", 4, 60, 20, "a",
       [] {
         EXPECT_EQ(Row(60, 20, 20), std::string(20, '#'));
         EXPECT_EQ(CharPlane[79][29], '#');
         EXPECT_NE(CharPlane[80][29], '#');
         EXPECT_NE(CharPlane[79][30], '#');
         EXPECT_EQ(CharPlane[59][20], ' ');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Begin();
    OpenAt(c.x, c.y, c.font);
    StampText(c.text);
    ASSERT_EQ(RunEditor(), 0);
    c.check();
    EXPECT_EQ(CursorX, 0);
    EXPECT_EQ(CursorY, 0);
  }
}

TEST_F(TdfGenerator, FontLadenStepsThroughTheFileThenChoosesAnotherFile) {
  OpenAt(0, 2, 1);
  Screen first, second;
  hl::Wait(20);
  CaptureSettled(first);
  hl::Click(FontButtonX, FontButtonY);
  hl::Wait(20);
  CaptureSettled(second);
  for (int k = 0; k < 3; k++) {  // to the fourth font, then the file dialog
    hl::Click(FontButtonX, FontButtonY);
    hl::Wait(20);
  }
  EnterFileName("eins.chr");
  StampText("aa");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(TextShows(first, 25, 140, "Vorschau: UMRISS (1/4) Stil 10"));
  EXPECT_GT(PreviewInk(first), 0);
  EXPECT_GT(PreviewInk(second), 0);
  EXPECT_NE(PreviewInk(first), PreviewInk(second));
  EXPECT_TRUE(TextShows(second, 25, 140, "Vorschau: KLOTZ (2/4)"));
  EXPECT_EQ(Row(0, 2, 4), "X X ");
}

TEST_F(TdfGenerator, APressOnThePreviewDrawsAnOutlineFontInTheNextStyle) {
  OpenAt(0, 0, 1);
  hl::Click(200, 200);
  hl::Wait(20);
  Screen shot;
  CaptureSettled(shot);
  StampText("a");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(TextShows(shot, 25, 140, "Vorschau: UMRISS (1/4) Stil 11"));
  EXPECT_EQ(Row(0, 0, 3), "\xDA\xC4\xB7");  // the bottom and right edges double
  EXPECT_EQ(Row(0, 1, 3), " \xD4\xCD");
}

TEST_F(TdfGenerator, StampingIsOneUndoStep) {
  OpenAt(0, 0, 2);
  StampText("aaa");
  hl::Wait(5);
  std::string stamped, undone;
  hl::Then([&] { stamped = Row(0, 0, 9); });
  hl::Key(CtrlZ, ScanZ, pc::ShiftCtrl);
  hl::Wait(5);
  hl::Then([&] { undone = Row(0, 0, 9); });
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(stamped, "## ## ## ");
  EXPECT_EQ(undone, std::string(9, ' '));
}

TEST_F(TdfGenerator, DamagedFilesAreRefusedOrTheirDamageToldWithTheBox) {
  std::string noLetterReads = tdf::File({{"KAPUTT", tdf::Block, 1, {{'A', tdf::Glyph(1, 1, {"x"})}}}});
  noLetterReads[233] = '\0';  // A's width 0
  std::string partly = Collection;
  partly[20 + 25 + 2 * ('B' - 33)] = '\x40';  // UMRISS's B far past its data
  partly[20 + 25 + 2 * ('B' - 33) + 1] = '\x00';
  struct Case {
    const char* file;
    std::string bytes;
    const char* says;
    bool opens;
  } cases[] = {
      {"kennung.tdf", "\x13TheDraw fonts file\x1A" + Collection.substr(20), "Keine TheDraw-Schriftdatei.", false},
      {"kaputt.tdf", Collection.substr(0, 200), "TheDraw-Schriftdatei beschädigt.", false},
      {"keinbuchstabe.tdf", noLetterReads, "TheDraw-Schriftdatei beschädigt.", false},
      {"teils.tdf", partly, "Schriftdatei teilweise beschädigt.", true},
      {"riesig.tdf", Collection + std::string(size_t{4} << 20, '\0'), "Schriftdatei zu groß (mehr als 4 MB).", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Begin();
    WriteHost(folder.Host(c.file), c.bytes);
    ClickCell(0, 2);
    ChooseItem(EffectsMenu, 10);
    EnterFileName(c.file);
    Screen box;
    CaptureAt(box);
    hl::Key(KeyEnter, 0x1C);
    hl::Wait(15);
    StampText("a");
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_TRUE(TextShows(box, 128, 110, Dos(c.says)));
    EXPECT_EQ(CharPlane[1][2], c.opens ? 0xCD : ' ') << "stamped only where the file could be read";
  }
}
