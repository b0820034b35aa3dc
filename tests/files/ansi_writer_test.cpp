// The writers byte for byte: the cleared canvas, the worked example, where rows and lines end,
// control bytes, and rows that need many colour codes.
#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas.h"
#include "files/ansi_writer.h"

namespace {

// Checks the exact bytes that EncodeAnsi and EncodePlainText produce, and which rows RowsBlankFrom
// calls blank. The encoders take no arguments: they read the global canvas planes, which Put fills
// cell by cell. Those planes outlive a test, so each test, and each table case that paints, starts
// from CanvasReset; otherwise cells painted earlier would show up in the output.
void Put(int x, int y, uint8_t ch, uint8_t fore, uint8_t back) {
  // Column first, then row, with no range check: RowsBlankFrom also paints column 80 and row 30,
  // so the planes must reach beyond the shown area.
  CharPlane[x][y] = ch;
  ForePlane[x][y] = fore;
  BackPlane[x][y] = back;
}

// H and i in 1 on 4 at (0, 0) and (1, 0), ! in 7 on 0 at (5, 2).
void PaintWorkedExample() {
  CanvasReset();
  Put(0, 0, 'H', 1, 4);
  Put(1, 0, 'i', 1, 4);
  Put(5, 2, '!', 7, 0);
}

const std::string WorkedExampleAnsi =
    "\x1B[31m\x1B[44mHi\x1B[30m\x1B[40m \r\n"
    " \r\n"
    "     \x1B[37m!\x1B[30m \r\n"
    "\x1B[0m\r\n";

}  // namespace

TEST(AnsiWriter, ClearedCanvasGivesTheNineteenAndThreeByteFiles) {
  CanvasReset();
  EXPECT_EQ(EncodeAnsi(), std::string("\x1B[30m\x1B[40m \r\n\x1B[0m\r\n"));
  EXPECT_EQ(EncodeAnsi().size(), 19u);
  EXPECT_EQ(EncodePlainText(), " \r\n");
}

TEST(AnsiWriter, WorkedExampleGivesFiftyThreeBytes) {
  PaintWorkedExample();
  EXPECT_EQ(EncodeAnsi(), WorkedExampleAnsi);
  EXPECT_EQ(EncodeAnsi().size(), 53u);
  EXPECT_EQ(EncodePlainText(), "Hi \r\n \r\n     ! \r\n");
}

TEST(AnsiWriter, RowsEndWithTheFirstBlankAfterTheirLastCharacter) {
  struct Case {
    const char* what;
    int x;                 // column of the only non-blank cell of row 0
    std::string plainRow;  // the plain text line of row 0
  };
  const Case cases[] = {
      {"column 79 ends without a trailing space", 79, std::string(79, ' ') + "X\r\n"},
      {"column 78 ends with the space of column 79", 78, std::string(78, ' ') + "X \r\n"},
      {"column 0", 0, "X \r\n"},
  };
  for (const Case& c : cases) {
    CanvasReset();
    Put(c.x, 0, 'X', 7, 0);
    EXPECT_EQ(EncodePlainText(), c.plainRow) << c.what;
  }
}

// A blank on a colour shows; only blanks on black may go at a row's end. The row keeps its one
// blank after the last cell that shows, as a row of characters does.
TEST(AnsiWriter, ColouredBlanksAtARowsEndAndRowsOfThemAreWritten) {
  CanvasReset();
  const char* word = "Zeile";
  for (int x = 0; x < 5; x++) Put(x, 0, word[x], 7, 0);
  for (int x = 5; x < 15; x++) Put(x, 0, ' ', 7, 4);
  for (int x = 0; x < 20; x++) Put(x, 1, ' ', 7, 1);
  for (int x = 0; x < ShownCols; x++) Put(x, 2, ' ', 3, 0);  // blanks on black, any foreground
  std::string expected = "\x1B[37m\x1B[40mZeile\x1B[44m" + std::string(10, ' ') + "\x1B[30m\x1B[40m \r\n" +
                         "\x1B[37m\x1B[41m" + std::string(20, ' ') + "\x1B[30m\x1B[40m \r\n\x1B[0m\r\n";
  EXPECT_EQ(EncodeAnsi(), expected);
  EXPECT_TRUE(ReadsBackAsPicture(EncodeAnsi()));
  EXPECT_EQ(EncodePlainText(), "Zeile" + std::string(11, ' ') + "\r\n" + std::string(21, ' ') + "\r\n");
  EXPECT_FALSE(ReadsBackAsPicture(EncodePlainText())) << "plain text has no backgrounds";
}

TEST(AnsiWriter, BlankRowsBetweenRowsAreWrittenAndRowTwentyNineIsTheLast) {
  CanvasReset();
  Put(2, 29, 'Z', 7, 0);
  std::string expected = "\x1B[30m\x1B[40m";  // 0 on 0, the first cell's colours
  for (int y = 0; y < 29; y++) expected += " \r\n";
  expected += "  \x1B[37mZ\x1B[30m \r\n\x1B[0m\r\n";
  EXPECT_EQ(EncodeAnsi(), expected);
}

TEST(AnsiWriter, ControlBytesAreWrittenUnchangedAndTheUnstorableOnesNamed) {
  CanvasReset();
  EXPECT_EQ(UnstorableChars(), "");
  const uint8_t bytes[] = {0x0D, 0x1A, 0x1B, 0x0A, 0x00, 0xFF};
  for (int x = 0; x < 6; x++) Put(x, 0, bytes[x], 7, 0);
  EXPECT_EQ(EncodePlainText(), std::string("\x0D\x1A\x1B\x0A\x00\xFF \r\n", 9));
  Put(3, 9, 0x0D, 7, 0);
  EXPECT_EQ(UnstorableChars(), "\x1A\x0D\x0A\x1B");
  Put(80, 0, 0x1A, 7, 0);  // column 80 and row 30 never reach a file
  Put(0, 30, 0x1A, 7, 0);
  for (int x = 0; x < 6; x++) Put(x, 0, 'a', 7, 0);
  EXPECT_EQ(UnstorableChars(), "\x0D");
}

TEST(AnsiWriter, RowWithColourChangesAtEveryCellIsWrittenWhole) {
  CanvasReset();
  std::string expected;
  for (int x = 0; x < ShownCols; x++) {
    // Both colours differ from the previous cell's, even at the wrap from 7 to 0, so each cell
    // costs 5 + 5 + 1 = 11 bytes.
    uint8_t fore = x % 8, back = (x + 3) % 8;
    Put(x, 0, 'a' + x % 26, fore, back);
    expected += "\x1B[3" + std::to_string(fore) + "m\x1B[4" + std::to_string(back) + "m";
    expected += static_cast<char>('a' + x % 26);
  }
  expected += "\r\n\x1B[0m\r\n";
  EXPECT_EQ(EncodeAnsi(), expected);
  EXPECT_EQ(expected.size(), 80u * 11 + 2 + 6);
}

TEST(AnsiWriter, RowsBlankFrom) {
  CanvasReset();
  Put(79, 10, '.', 0, 0);
  Put(40, 12, ' ', 0, 2);  // a blank on green shows
  Put(80, 20, 'x', 7, 0);  // column 80 and row 30 never count
  Put(0, 30, 'x', 7, 0);
  struct Case {
    int r;
    bool blank;
  };
  const Case cases[] = {{0, false}, {10, false}, {11, false}, {12, false}, {13, true}, {29, true}, {30, true}, {99, true}};
  for (const Case& c : cases) EXPECT_EQ(RowsBlankFrom(c.r), c.blank) << "from row " << c.r;
}
