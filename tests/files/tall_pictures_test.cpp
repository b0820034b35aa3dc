// Pictures taller than the screen, made here row by row, through the reader, the writers and
// the converter: every row is read, written and painted, and a file with more rows than a
// picture holds gives its first ones and says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/palette.h"
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "hosts/headless/headless.h"
#include "hosts/png.h"
#include "pc/vga.h"
#include "support/host_files.h"
#include "ui/graphics.h"

namespace {

struct TallCase {
  const char* what;
  int rows;      // rows in the file
  bool fullLast; // the last row has a character in every column
};

// Row y: a letter in column y mod 80 (every column in a full row), colours from y.
PictureRow MadeRow(int y, bool full) {
  PictureRow r = BlankRow();
  for (int x = 0; x < ShownCols; x++) {
    if (!full && x != y % ShownCols) continue;
    r.Chars[x] = static_cast<uint8_t>('A' + (x + y) % 26);
    r.Fores[x] = static_cast<uint8_t>((y + x) % 7 + 1);
    r.Backs[x] = static_cast<uint8_t>((y / 3 + x) % 8);
  }
  return r;
}

PictureRows MadeRows(const TallCase& c) {
  PictureRows rows;
  for (int y = 0; y < c.rows; y++) rows.push_back(MadeRow(y, c.fullLast && y == c.rows - 1));
  return rows;
}

// Not our writer's form: both colours in one sequence before every character, spaces written
// out, so the reader's own way through a file is what is tested.
std::string FileOf(const PictureRows& rows) {
  std::string out;
  for (const PictureRow& r : rows) {
    for (int x = 0; x < ShownCols; x++)
      out += "\x1B[" + std::to_string(30 + r.Fores[x]) + ";" + std::to_string(40 + r.Backs[x]) + "m" +
             static_cast<char>(r.Chars[x]);
    out += "\r\n";
  }
  return out + "\x1B[0m\r\n";
}

size_t Lines(const std::string& bytes) {
  size_t n = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) n++;
  return n;
}

void ExpectRows(const AnsiDecoder& d, const PictureRows& want, const char* what, const char* how) {
  ASSERT_EQ(DecodedRows(d), static_cast<int>(want.size())) << what << " (" << how << ")";
  for (int y = 0; y < static_cast<int>(want.size()); y++)
    ASSERT_TRUE(SameRow(DecodedRow(d, y), want[y])) << what << " (" << how << ") row " << y;
}

const TallCase Cases[] = {
    {"59 rows", 59, false},
    {"31 rows, the last one full to column 79", 31, true},
    {"9,999 rows, the last one full", PictureMaxRows, true},
    {"9,999 + 1 rows", PictureMaxRows + 1, true},
};

}  // namespace

TEST(TallPictures, EveryRowIsReadAndWrittenAndTooManyAreCut) {
  static AnsiDecoder d;
  for (const TallCase& c : Cases) {
    PictureRows made = MadeRows(c);
    bool cut = c.rows > PictureMaxRows;
    PictureRows want(made.begin(), made.begin() + (cut ? PictureMaxRows : c.rows));
    DecodeAnsi(d, FileOf(made));
    EXPECT_EQ(d.TooManyRows, cut) << c.what;
    ExpectRows(d, want, c.what, "read");

    CanvasReset();
    StoreAnsiPicture(d);
    EXPECT_EQ(PictureHeight(), std::max<int>(ShownRows, want.size())) << c.what;
    EXPECT_EQ(CharPlane[0][0], want[0].Chars[0]) << c.what << ": the canvas shows the first rows";
    std::string ansi = EncodeAnsi(), text = EncodePlainText();
    EXPECT_EQ(Lines(ansi), want.size() + 1) << c.what << ": every row and the closing line";
    EXPECT_EQ(Lines(text), want.size()) << c.what;
    DecodeAnsi(d, ansi);
    EXPECT_FALSE(d.TooManyRows) << c.what;
    ExpectRows(d, want, c.what, "written and read back");
  }
}

TEST(TallPictures, TrailingBlankRowsAreLeftOutAndBlankRowsBetweenKept) {
  CanvasReset();
  PictureRows rows(120, BlankRow());
  rows[70].Chars[5] = 'x';
  rows[100].Backs[0] = 4;  // a blank on blue shows, so it is written
  rows[110].Fores[0] = 4;  // a blank's foreground shows nothing
  ReplacePicture(rows);
  EXPECT_EQ(Lines(EncodeAnsi()), 102u);
  EXPECT_EQ(Lines(EncodePlainText()), 101u);
  EXPECT_TRUE(RowsBlankFrom(101));
  EXPECT_FALSE(RowsBlankFrom(100));
}

TEST(TallPictures, ConverterPaintsEveryRow) {
  pc::headless::Start();
  SetGraphMode(1);
  LoadPalette();
  char name[] = "/tmp/ansimal-tall-XXXXXX";
  std::string dir = mkdtemp(name);
  struct Png {
    const TallCase c;
    int height;  // pixel rows
    bool said;   // a line on stderr tells of the rows left out
  };
  const Png cases[] = {
      {{"5 rows", 5, false}, 240, false},
      {{"59 rows", 59, false}, 59 * 8, false},
      {{"9,999 + 1 rows", PictureMaxRows + 1, true}, PictureMaxRows * 8, true},
  };
  for (const Png& p : cases) {
    PictureRows made = MadeRows(p.c);
    WriteHost(dir + "/in.ans", FileOf(made));
    std::string command = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert " + dir + "/in.ans " + dir +
                          "/out.png 2>" + dir + "/err";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.c.what;
    EXPECT_EQ(ReadHost(dir + "/err").empty(), !p.said) << p.c.what << ": " << ReadHost(dir + "/err");
    std::vector<uint32_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(pc::ReadPngRgb(dir + "/out.png", rgb, width, height)) << p.c.what;
    EXPECT_EQ(width, 640) << p.c.what;
    ASSERT_EQ(height, p.height) << p.c.what;
    // The bottom-right pixel of every row's letter cell: its background colour (capitals leave it).
    int rows = std::min(p.c.rows, PictureMaxRows);
    for (int y = 0; y < rows; y += (y < 100 ? 1 : 97)) {
      int x = p.c.fullLast && y == p.c.rows - 1 ? 0 : y % ShownCols;
      const PictureRow& r = made[y];
      EXPECT_EQ(rgb[(static_cast<size_t>(y) * 8 + 7) * width + x * 8 + 7], pc::ScreenColourRgb(r.Backs[x] + 7))
          << p.c.what << " row " << y;
    }
  }
  std::system(("rm -rf " + dir).c_str());
}
