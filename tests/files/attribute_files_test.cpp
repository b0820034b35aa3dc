// Bold and blink through the reader, the writer and the converter: pictures made here with the
// attributes in every combination and every change from one to the next, iCE on and off, a
// full last row; compared as cells, file bytes and PNG pixels, and where ansilove is installed
// against what it shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/sauce.h"
#include "hosts/headless/headless.h"
#include "hosts/png.h"
#include "pc/dos.h"
#include "support/host_files.h"
#include "support/picture_files.h"

namespace {
constexpr uint8_t Block = 0xDB;  // a full block shows the foreground, a space the background
constexpr int ShortRow = 60;  // rows of 60 cells and of 80 in turn, the last one full
constexpr int Rows = 10;
// Attributes in an order that has every change from one combination to another.
constexpr uint8_t Walk[16] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 2, 0, 3, 1, 3, 2, 1};

struct Cell {
  uint8_t ch, fore, back, attrs;
};

int CellsIn(int y) { return y % 2 ? ShownCols : ShortRow; }

// Every row ends with a block, so no row has trailing blanks.
Cell CellAt(int x, int y) {
  int i = y * ShownCols + x;
  return {static_cast<uint8_t>(x % 2 ? Block : Space), static_cast<uint8_t>(i / 2 % 8),
          static_cast<uint8_t>(i / 16 % 8), Walk[i % 16]};
}

// The picture as the scene's programs write it: a full sequence before every cell, parameters
// combined, rows ended by CR LF but for a full one, which goes on at the next row by itself;
// the same colours without the attributes when told.
std::string Original(bool attributes = true) {
  std::string out;
  for (int y = 0; y < Rows; y++) {
    for (int x = 0; x < CellsIn(y); x++) {
      Cell c = CellAt(x, y);
      if (!attributes) c.attrs = NoAttrs;
      out += "\x1B[0;";
      if (c.attrs & AttrBold) out += "1;";
      if (c.attrs & AttrBlink) out += "5;";
      out += "3" + std::to_string(c.fore) + ";4" + std::to_string(c.back) + "m";
      out += static_cast<char>(c.ch);
    }
    if (CellsIn(y) < ShownCols) out += "\r\n";
  }
  return out;
}

// A SAUCE record of a character picture: 80 columns, the rows it says, TFlags.
std::string Record(uint32_t pictureBytes, uint16_t rows, uint8_t flags) {
  std::string r = "SAUCE00" + std::string(75, ' ') + "20240101";
  for (int i = 0; i < 4; i++) r += static_cast<char>(pictureBytes >> (8 * i) & 0xFF);
  r += std::string("\x01\x01\x50\x00", 4);
  r += static_cast<char>(rows & 0xFF);
  r += static_cast<char>(rows >> 8);
  r += std::string(5, '\0');
  r += static_cast<char>(flags);
  r.resize(SauceRecordBytes, '\0');
  return r;
}

struct Case {
  const char* what;
  bool record, ice;
};
constexpr Case Cases[] = {{"iCE on", true, true}, {"iCE off", true, false}, {"no record", false, false}};

std::string FileOf(const Case& c) {
  std::string picture = Original();
  if (!c.record) return picture;
  return picture + '\x1A' + Record(static_cast<uint32_t>(picture.size()), 25, c.ice ? 1 : 0);
}

// The scene's sixteen colours as 0xRRGGBB, ANSI order, the bright ones from 8 on.
uint32_t SceneRgb(int colour) {
  static const uint32_t Rgb[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                   0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                   0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
  return Rgb[colour];
}

uint32_t SceneColourOf(const Cell& c, bool ice) {
  if (c.ch == Block) return SceneRgb(c.fore + (c.attrs & AttrBold ? 8 : 0));
  return SceneRgb(c.back + (ice && (c.attrs & AttrBlink) ? 8 : 0));
}

int Shell(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveAnsilove() { return Shell("command -v ansilove") == 0; }

struct Png {
  std::vector<uint32_t> rgb;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Png ReadPng(const std::string& path) {
  Png p;
  EXPECT_TRUE(pc::ReadPngRgb(path, p.rgb, p.width, p.height)) << path;
  return p;
}

std::string Converter() { return std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert "; }

struct AttributeFiles : PictureFiles {};
}  // namespace

TEST_F(AttributeFiles, OpenedAndSavedReadsBackTheSameCellsAndTheRecordTellsItsRows) {
  for (const Case& c : Cases) {
    std::string saved = OpenAndSave(FileOf(c));
    static AnsiDecoder d;
    DecodeAnsi(d, saved);
    for (int y = 0; y < ShownRows; y++)
      for (int x = 0; x < ShownCols; x++) {
        Cell want = y < Rows && x < CellsIn(y) ? CellAt(x, y) : Cell{Space, 0, 0, NoAttrs};
        ASSERT_EQ(CharPlane[x][y], want.ch) << c.what << " " << x << "," << y;
        ASSERT_EQ(AttrPlane[x][y], want.attrs) << c.what << ": as opened, " << x << "," << y;
        ASSERT_EQ(ForePlane[x][y], want.fore) << c.what << " " << x << "," << y;
        ASSERT_EQ(BackPlane[x][y], want.back) << c.what << " " << x << "," << y;
        ASSERT_EQ(DecodedRow(d, y).Attrs[x], want.attrs) << c.what << ": read back, " << x << "," << y;
        ASSERT_EQ(DecodedRow(d, y).Fores[x], want.fore) << c.what << " " << x << "," << y;
        ASSERT_EQ(DecodedRow(d, y).Backs[x], want.back) << c.what << " " << x << "," << y;
        ASSERT_EQ(DecodedRow(d, y).Chars[x], want.ch) << c.what << " " << x << "," << y;
      }
    Sauce s;
    ASSERT_EQ(ParseSauce(saved.substr(saved.size() - SauceTailBytes(saved.size())), saved.size(), s),
              c.record ? SauceFound::Valid : SauceFound::None)
        << c.what;
    if (!c.record) continue;
    static SauceFields f;
    ReadSauceFields(s, f);
    EXPECT_EQ(f.TInfo[1], Rows) << c.what << ": the rows written";
    EXPECT_EQ(f.TFlags, c.ice ? 1 : 0) << c.what << ": the iCE flag kept";
    EXPECT_EQ(SauceIceColours(s), c.ice) << c.what;
  }
}

TEST_F(AttributeFiles, TheWriterStartsAttributesWithTheirCodesAndEndsThemWithAReset) {
  const Cell cells[] = {{'A', 1, 0, AttrBold}, {'B', 1, 0, AttrBold | AttrBlink}, {'C', 1, 0, AttrBlink},
                        {'D', 1, 0, NoAttrs},  {'E', 1, 0, AttrBold}};
  for (int x = 0; x < 5; x++) {
    CharPlane[x][0] = cells[x].ch;
    ForePlane[x][0] = cells[x].fore;
    BackPlane[x][0] = cells[x].back;
    AttrPlane[x][0] = cells[x].attrs;
  }
  EXPECT_EQ(EncodeAnsi(),
            "\x1B[1m\x1B[31m\x1B[40mA\x1B[5mB\x1B[0m\x1B[5m\x1B[31mC\x1B[0m\x1B[31mD\x1B[1mE"
            "\x1B[0m\x1B[30m \r\n\x1B[0m\r\n");
}

TEST_F(AttributeFiles, AFullRowEndsWithoutALineEndOnlyInAPictureWithAttributes) {
  for (int x = 0; x < ShownCols; x++) CharPlane[x][0] = 'x', ForePlane[x][0] = 7;
  CharPlane[0][1] = 'y', ForePlane[0][1] = 7;
  const std::string fullRow = "\x1B[37m\x1B[40m" + std::string(ShownCols, 'x');
  EXPECT_EQ(EncodeAnsi(), fullRow + "\r\ny\x1B[30m \r\n\x1B[0m\r\n") << "as it always was";
  AttrPlane[0][1] = AttrBold;
  EXPECT_EQ(EncodeAnsi(), fullRow + "\x1B[1my\x1B[0m\x1B[30m \r\n\x1B[0m\r\n");
}

TEST_F(AttributeFiles, TheReaderKeepsBoldAndBlinkPerCellUntilTheirResets) {
  struct Reading {
    const char* what;
    std::string file;
    std::vector<uint8_t> attrs;  // of cells 0.. of row 0, then of row 1 if given
    std::vector<uint8_t> row1;
  } readings[] = {
      {"bold, blink, both", "\x1B[1mA\x1B[0;5mB\x1B[1mC", {AttrBold, AttrBlink, AttrBold | AttrBlink}, {}},
      {"22 ends bold, 25 blink", "\x1B[1;5mA\x1B[22mB\x1B[25mC", {AttrBold | AttrBlink, AttrBlink, NoAttrs}, {}},
      {"0 and an empty list end both", "\x1B[1;5mA\x1B[0mB\x1B[1;5mC\x1B[mD", {3, 0, 3, 0}, {}},
      {"colours keep them", "\x1B[1mA\x1B[32;44mB", {AttrBold, AttrBold}, {}},
      {"after the colours in one sequence", "\x1B[0;31;1mA\x1B[31;0mB", {AttrBold, NoAttrs}, {}},
      {"line ends keep them", "\x1B[5mA\r\nB", {AttrBlink}, {AttrBlink}},
      {"other codes leave them", "\x1B[1mA\x1B[2;3;4;7;90mB\x1B[5CC", {AttrBold, AttrBold}, {}},
      {"a sequence that is not a colour one", "\x1B[1mA\x1B[0JB", {AttrBold, AttrBold}, {}},
  };
  for (const Reading& r : readings) {
    static AnsiDecoder d;
    DecodeAnsi(d, r.file);
    for (size_t x = 0; x < r.attrs.size(); x++) EXPECT_EQ(DecodedRow(d, 0).Attrs[x], r.attrs[x]) << r.what << ", cell " << x;
    for (size_t x = 0; x < r.row1.size(); x++) EXPECT_EQ(DecodedRow(d, 1).Attrs[x], r.row1[x]) << r.what << ", row 1 cell " << x;
  }
}

TEST_F(AttributeFiles, AnsiloveShowsTheSavedFileAsItShowsTheOriginal) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed";
  for (const Case& c : Cases) {
    OpenAndSave(FileOf(c));
    std::string ice = c.ice ? "-i " : "";
    ASSERT_EQ(Shell("ansilove -q " + ice + "-o " + Path("in.png") + " " + Path("in.ans")), 0) << c.what;
    ASSERT_EQ(Shell("ansilove -q " + ice + "-o " + Path("out.png") + " " + Path("out.ans")), 0) << c.what;
    Png original = ReadPng(Path("in.png")), saved = ReadPng(Path("out.png"));
    EXPECT_EQ(saved.width, original.width) << c.what;
    EXPECT_EQ(saved.height, original.height) << c.what;
    EXPECT_TRUE(saved.rgb == original.rgb) << c.what;
  }
}

TEST_F(AttributeFiles, SceneLookPaintsEveryCellInTheSceneColoursInOneRunAndInABatch) {
  bool ansilove = HaveAnsilove();
  for (const Case& c : Cases) {
    WriteHost(Path("in.ans"), FileOf(c));
    ASSERT_EQ(Shell(Converter() + "--look scene " + Path("in.ans") + " " + Path("scene.png")), 0) << c.what;
    Png ours = ReadPng(Path("scene.png"));
    ASSERT_EQ(ours.width, 640);
    ASSERT_EQ(ours.height, 8 * ShownRows) << c.what;
    Png theirs;
    if (ansilove) {
      ASSERT_EQ(Shell("ansilove -q " + std::string(c.ice ? "-i " : "") + "-o " + Path("a.png") + " " + Path("in.ans")), 0);
      theirs = ReadPng(Path("a.png"));
    }
    for (int y = 0; y < Rows; y++)
      for (int x = 0; x < CellsIn(y); x++) {
        uint32_t want = SceneColourOf(CellAt(x, y), c.ice);
        ASSERT_EQ(ours.At(x * 8 + 4, y * 8 + 4), want) << c.what << ": cell " << x << "," << y;
        if (ansilove) {
          ASSERT_EQ(theirs.At(x * 8 + 4, y * 16 + 8), want) << c.what << ": ansilove, cell " << x << "," << y;
        }
      }
    ASSERT_EQ(Shell(Converter() + "--to png --look scene --out-dir " + Path("batch") + " -j 2 " + Path("in.ans")), 0);
    EXPECT_TRUE(ReadHost(Path("batch/in.png")) == ReadHost(Path("scene.png"))) << c.what << ": the batch";
  }
}

TEST_F(AttributeFiles, TheEditorsLookShowsBrightAndPlainCellsAlike) {
  WriteHost(Path("bright.ans"), FileOf(Cases[0]));
  WriteHost(Path("plain.ans"), Original(false));
  for (const char* look : {"", "--look editor "}) {
    ASSERT_EQ(Shell(Converter() + look + Path("bright.ans") + " " + Path("bright.png")), 0);
    ASSERT_EQ(Shell(Converter() + look + Path("plain.ans") + " " + Path("plain.png")), 0);
    EXPECT_TRUE(ReadHost(Path("bright.png")) == ReadHost(Path("plain.png"))) << look;
  }
  EXPECT_EQ(Shell(Converter() + "--look neon " + Path("plain.ans") + " " + Path("x.png")), 1);
}

// The scene's files hold rows that wrap in one line: a line end straight after a full row of
// such a line leaves an empty row in their viewers, and a cursor-forward after a full row
// skips cells of the next. The editor places them so too, so the saved file shows as the
// original did, and so does the scene look.
TEST_F(AttributeFiles, RowsAfterAFullRowAreWhereTheViewersShowThem) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed";
  const std::string blocks80(ShownCols, static_cast<char>(Block));
  const std::string wrapped = "\x1B[1;31m" + blocks80 + blocks80 + "\r\n";
  const std::string forward = "\x1B[0;33m" + blocks80 + "\x1B[3C\x1B[34m" + std::string(2, static_cast<char>(Block)) + "\r\n";
  const std::string file =
      "top\r\n" + wrapped + forward + "\x1B[0;32m" + std::string(5, static_cast<char>(Block)) + "\r\n";
  OpenAndSave(file);
  ASSERT_EQ(Shell("ansilove -q -o " + Path("in.png") + " " + Path("in.ans")), 0);
  ASSERT_EQ(Shell("ansilove -q -o " + Path("out.png") + " " + Path("out.ans")), 0);
  Png original = ReadPng(Path("in.png")), saved = ReadPng(Path("out.png"));
  ASSERT_EQ(saved.height, original.height);
  EXPECT_TRUE(saved.rgb == original.rgb);
  ASSERT_EQ(Shell(Converter() + "--look scene " + Path("in.ans") + " " + Path("scene.png")), 0);
  Png ours = ReadPng(Path("scene.png"));
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 6; x++)
      EXPECT_EQ(ours.At(x * 8 + 4, y * 8 + 4), original.At(x * 8 + 4, y * 16 + 8)) << "cell " << x << "," << y;
}
