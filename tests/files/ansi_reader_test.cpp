// The decoder on bytes in memory: line ends, sequences, wrapping of full rows, cursor-forward,
// numbers that saturate, and files of our own writer read back. Every case is decoded twice,
// whole and one byte at a time, and must give the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"

namespace {

// Overrides the colours of one cell only; the character expected there still comes from the case's
// rows.
struct Colours {
  int x, y;
  uint8_t fore, back;
};

// The defaults let a case stop after its rows. The fields are filled by position, so a case that
// sets the end colours must also give fore, back and others, if only as 7, 0, {}.
struct ReadCase {
  const char* what;
  // A file holding a 00h byte needs the std::string constructor with a length, because a plain
  // literal ends at the first zero.
  std::string file;
  // A space spelled here is expected in fore on back, while a cell past the end of its string is
  // expected as a space in 0 on 0.
  std::vector<std::string> rows = {};  // characters of rows 0.. from column 0; the rest are spaces
  uint8_t fore = 7, back = 0;          // colours of the cells that rows spell
  std::vector<Colours> others = {};    // cells with other colours (0 on 0: a cell left alone)
  // Given apart from the cell colours, since the two can differ: text in 7 on 0 may be followed by
  // a code that leaves 1 on 2 running.
  uint8_t endFore = 7, endBack = 0;  // running colours at the end
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

std::string Esc(const std::string& rest) { return "\x1B" + rest; }

// Cells x1..x2 of row y left alone: 0 on 0.
std::vector<Colours> Skipped(int x1, int x2, int y) {
  // Both ends count, so Skipped(2, 6, 0) gives five cells.
  std::vector<Colours> cells;
  for (int x = x1; x <= x2; x++) cells.push_back({x, y, 0, 0});
  return cells;
}

// A failed ASSERT leaves only this function, skipping the end colours; CheckCases then goes on
// with the next decoding or case.
void ExpectPicture(const AnsiDecoder& d, const ReadCase& c, const char* how) {
  // Looks one row past the last spelled one, so that a row too many is noticed even below the
  // shown area: 40 spelled rows are checked as rows 0..40.
  for (int y = 0; y < std::max<int>(ShownRows, c.rows.size() + 1); y++)
    for (int x = 0; x < ShownCols; x++) {
      // The row test must come first, as it keeps c.rows[y] from being read past the end.
      bool spelled = y < static_cast<int>(c.rows.size()) && x < static_cast<int>(c.rows[y].size());
      uint8_t ch = spelled ? static_cast<uint8_t>(c.rows[y][x]) : Space;
      uint8_t fore = spelled ? c.fore : 0, back = spelled ? c.back : 0;
      // Applies to unspelled cells as well; if a cell is listed twice, the last entry wins.
      for (const Colours& o : c.others)
        if (o.x == x && o.y == y) fore = o.fore, back = o.back;
      ASSERT_EQ(DecodedRow(d, y).Chars[x], ch) << c.what << " (" << how << ") cell " << x << "," << y;
      ASSERT_EQ(DecodedRow(d, y).Fores[x], fore) << c.what << " (" << how << ") cell " << x << "," << y;
      ASSERT_EQ(DecodedRow(d, y).Backs[x], back) << c.what << " (" << how << ") cell " << x << "," << y;
    }
  EXPECT_EQ(d.Fore, c.endFore) << c.what;
  EXPECT_EQ(d.Back, c.endBack) << c.what;
}

void CheckCases(const std::vector<ReadCase>& cases) {
  // Both decoders are reused from case to case, so anything left over from the previous picture or
  // its colours shows up as a failure in the next.
  static AnsiDecoder whole, bytewise;
  for (const ReadCase& c : cases) {
    DecodeAnsi(whole, c.file);
    ExpectPicture(whole, c, "whole");
    // Feeding single bytes splits every CR LF pair and every escape sequence between calls, so the
    // decoder has to carry its state from one call to the next.
    StartAnsi(bytewise);
    for (char b : c.file) {
      uint8_t byte = static_cast<uint8_t>(b);
      FeedAnsi(bytewise, &byte, 1);
    }
    // Some bytes can be settled only once the input is known to be over: an ESC as the last byte
    // must still come out as a character.
    EndAnsi(bytewise);
    ExpectPicture(bytewise, c, "byte by byte");
  }
}

// Exactly one full row; each digit is its column modulo 10, which makes a shifted cell easy to
// spot.
const std::string Row80 = Repeat("0123456789", 8);

}  // namespace

TEST(AnsiReader, LineEnds) {
  // The literals are split after \x1A because C, D and B are hex digits and would otherwise be
  // read as part of the escape.
  CheckCases({
      {"an empty file changes no cell", "", {}},
      {"the cleared canvas's 19 bytes give a space in 0 on 0", "\x1B[30m\x1B[40m \r\n\x1B[0m\r\n", {" "}, 0, 0},
      {"CR LF, CR alone and an empty line each take a row", "A\r\nB\rC\r\n\r\nD", {"A", "B", "C", "", "D"}},
      {"an LF not after a CR is a character", "A\nB\r\n\nC", {"A\nB", "\nC"}},
      {"1Ah ends the file", "AB\x1A" "CD\r\nEF", {"AB"}},
      {"1Ah at the start of a line", "A\r\n\x1A" "B", {"A"}},
      {"tab and other control bytes are characters", std::string("\t\x01\x7F\x00X", 5),
       {std::string("\t\x01\x7F\x00X", 5)}},
      {"a file of 40 lines fills rows 0..39", Repeat("L\r\n", 40), std::vector<std::string>(40, "L")},
  });
}

TEST(AnsiReader, Sequences) {
  // Parameters act from left to right, so 0;1;31;44 ends in 1 on 4 but 31;0 in 7 on 0. In ESC X
  // ESC ESC [31m Y the first two ESCs are characters and the third opens the sequence, which puts
  // Y in column 3.
  CheckCases({
      {"0, 1, 31, 44: reset first, 1 has no effect", Esc("[0;1;31;44mA"), {"A"}, 1, 4, {}, 1, 4},
      {"31 then 0 leaves 7 on 0", Esc("[31;0mA"), {"A"}},
      {"an empty list is the reset", Esc("[32;45m") + Esc("[mA"), {"A"}},
      {"an empty parameter is 0", Esc("[31;44m") + Esc("[;32mA"), {"A"}, 2, 0, {}, 2, 0},
      {"a closing ; adds no parameter", Esc("[33;mA"), {"A"}, 3, 0, {}, 3, 0},
      {"colours run on across line ends", Esc("[36mA\r\nB"), {"A", "B"}, 6, 0, {}, 6, 0},
      {"bold, blink and bright colours have no effect", Esc("[1;5;7;91;102;38mA"), {"A"}},
      {"other final bytes have no effect", "AB" + Esc("[2D") + Esc("[2J") + Esc("[5AC"), {"ABC"}},
      {"? is the final byte of a mode setting", Esc("[?7h"), {"7h"}},
      {"ESC at the end of a line is a character", "A\x1B\r\nB", {"A\x1B", "B"}},
      {"ESC at the end of the file is a character", "A\x1B", {"A\x1B"}},
      {"ESC not followed by [ is a character", "\x1BX\x1B\x1B[31mY", {"\x1BX\x1BY"}, 7, 0, {{3, 0, 1, 0}}, 1, 0},
      {"a line of ESC [ alone is two characters", "\x1B[\r\nA", {"\x1B[", "A"}},
      {"ESC [ at the end of a longer line is dropped", "A\x1B[\r\nB", {"A", "B"}},
      {"a sequence cut by the line end is dropped", "A\x1B[31\r\nB", {"A", "B"}},
      {"a sequence cut by 1Ah is dropped", "A\x1B[31\x1A", {"A"}},
  });
}

TEST(AnsiReader, NumbersSaturateAndParametersAfterTheFifthApply) {
  // The large numbers are chosen to look valid if they wrapped at 32 bits: 4294967327 would become
  // 31, and 4294967297 a step of one column instead of a run to column 79.
  CheckCases({
      {"2^32 + 31 is no 31", Esc("[4294967327mA"), {"A"}},
      {"a huge number then 32", Esc("[" + std::string(40, '9') + ";32mA"), {"A"}, 2, 0, {}, 2, 0},
      {"leading zeros", Esc("[" + std::string(40, '0') + "31mA"), {"A"}, 1, 0, {}, 1, 0},
      {"a huge forward count stops at column 79", "A" + Esc("[4294967297CB"), {"A" + std::string(78, ' ') + "B"},
       7, 0, Skipped(1, 78, 0)},
      {"the sixth parameter applies", Esc("[1;1;1;1;1;31;44mA"), {"A"}, 1, 4, {}, 1, 4},
      {"a reset in the seventh place", Esc("[31;44;1;1;1;1;0mA"), {"A"}},
      {"a thousand parameters, the last one counts", Esc("[" + Repeat("1;", 1000) + "35mA"), {"A"}, 5, 0, {}, 5, 0},
      {"many parameters disturb nothing around them", "AB" + Esc("[" + Repeat("31;", 300) + "42mC") + "\r\nD",
       {"ABC", "D"}, 7, 0, {{2, 0, 1, 2}, {0, 1, 1, 2}}, 1, 2},
  });
}

TEST(AnsiReader, CursorForward) {
  const std::string red = Esc("[31m");
  // Skipped cells stay 0 on 0 whatever colour is running. After 78 characters a step of 5 stops at
  // column 79, so X lands there and Y wraps to the next row; after 80 characters the step counts
  // from column 0 of the next row.
  CheckCases({
      {"five cells skipped between two characters", "AB" + Esc("[5CC"), {"AB     C"}, 7, 0, Skipped(2, 6, 0)},
      {"an empty count and 0 are one", "A" + Esc("[CB") + Esc("[0CC"), {"A B C"}, 7, 0, {{1, 0, 0, 0}, {3, 0, 0, 0}}},
      {"never past column 79", Row80.substr(0, 78) + Esc("[5CXY"), {Row80.substr(0, 78) + " X", "Y"}, 7, 0,
       {{78, 0, 0, 0}}},
      {"on a full row, over cells of the next", Row80 + Esc("[3CZ"), {Row80, "   Z"}, 7, 0, Skipped(0, 2, 1)},
      {"at the start of a row", Esc("[10C") + red + "A", {std::string(10, ' ') + "A"}, 1, 0, Skipped(0, 9, 0), 1, 0},
  });
}

TEST(AnsiReader, FullRowsGoOnAtTheNextRow) {
  // Without a CR each LF is a character, so these are 3,000 bytes in one line: 37 full rows and a
  // last one of 40.
  const std::string lfLines = Repeat("ab\n", 1000);
  std::vector<std::string> lfRows;
  for (size_t at = 0; at < lfLines.size(); at += 80) lfRows.push_back(lfLines.substr(at, 80));
  // Rows 0..30 are full, row 31 stays empty because the line ended exactly at a row's end after
  // wrapping, and the next line starts on row 32.
  std::vector<std::string> rowsPast30(31, Row80);
  rowsPast30.push_back("");
  rowsPast30.push_back("more");
  // 2,000 bytes are 25 rows of 80, again followed by one empty row before the next line.
  std::vector<std::string> longLine(25, Row80);
  longLine.push_back("");
  longLine.push_back("next");
  CheckCases({
      {"90 characters: row 0 and columns 0..9 of row 1, the next line on row 2",
       Row80 + "ABCDEFGHIJ\r\nK", {Row80, "ABCDEFGHIJ", "K"}},
      {"a full row then CR LF starts one row", Row80 + "\r\nB", {Row80, "B"}},
      {"a full row, a colour code, then CR LF", Row80 + Esc("[32m") + "\r\nB", {Row80, "B"}, 7, 0, {{0, 1, 2, 0}}, 2, 0},
      {"two full rows then CR LF leave the next row empty, as the scene's viewers show it",
       Row80 + Row80 + "\r\nB", {Row80, Row80, "", "B"}},
      {"a wrapped line ending short of a full row starts one row", Row80 + "ab\r\nB", {Row80, "ab", "B"}},
      {"a 2,000-byte line fills 25 rows", Repeat(Row80, 25) + "\r\nnext", longLine},
      {"colour codes do not fill a row", Row80.substr(0, 79) + Esc("[31m") + Esc("[44mXY"),
       {Row80.substr(0, 79) + "X", "Y"}, 7, 0, {{79, 0, 1, 4}, {0, 1, 1, 4}}, 1, 4},
      {"rows from 30 on are read as well", Repeat(Row80, 31) + "\r\nmore", rowsPast30},
      {"LF-only lines fill row after row with 80 bytes each", lfLines, lfRows},
  });
}

TEST(AnsiReader, WorkedExampleGivesBackItsCanvas) {
  const std::string file =
      "\x1B[31m\x1B[44mHi\x1B[30m\x1B[40m \r\n \r\n     \x1B[37m!\x1B[30m \r\n\x1B[0m\r\n";
  AnsiDecoder d;
  DecodeAnsi(d, file);
  // The base colours are 0 on 0, for the blanks; H, i and ! are overrides. The end colours stay at
  // the default 7 on 0 because the file closes with a reset.
  ReadCase c{"worked example", file, {"Hi ", " ", "     ! "}, 0, 0, {{0, 0, 1, 4}, {1, 0, 1, 4}, {5, 2, 7, 0}}};
  ExpectPicture(d, c, "whole");
}

// Our own files, with a colour change at every cell and ◙ (0Ah) among the characters, come
// back cell for cell.
TEST(AnsiReader, OwnFilesWithColourChangesAtEveryCellReadBack) {
  // The canvas planes are globals shared by the tests, so each test that uses them starts from a
  // reset.
  CanvasReset();
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) {
      // The planes are indexed column first, decoded rows the other way round. Apart from 0Ah the
      // values run from 21h to E8h, never a space, so no row has trailing blanks for the writer to
      // leave out.
      CharPlane[x][y] = (x + y) % 7 == 0 ? 0x0A : static_cast<uint8_t>(0x21 + (x * 7 + y) % 200);
      if (CharPlane[x][y] == 0x1A || CharPlane[x][y] == 0x1B || CharPlane[x][y] == 0x0D) CharPlane[x][y] = '#';
      // Steps of 1 and 3 modulo 8 change both colours at each column: row 0 begins 0 on 0, 1 on 3,
      // 2 on 6.
      ForePlane[x][y] = (x + y) % 8;
      BackPlane[x][y] = (x * 3 + y) % 8;
    }
  std::string file = EncodeAnsi();
  AnsiDecoder d;
  DecodeAnsi(d, file);
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) {
      ASSERT_EQ(DecodedRow(d, y).Chars[x], CharPlane[x][y]) << x << "," << y;
      ASSERT_EQ(DecodedRow(d, y).Fores[x], ForePlane[x][y]) << x << "," << y;
      ASSERT_EQ(DecodedRow(d, y).Backs[x], BackPlane[x][y]) << x << "," << y;
    }
}

TEST(AnsiReader, StoreCopiesThePictureAndTheRunningColours) {
  CanvasReset();
  CharPlane[80][0] = 'k';  // column 80 and row 30 are never touched
  CharPlane[0][30] = 'k';
  // Old content inside the shown area, which the decoded picture must replace with a space
  // although the file never reaches that cell.
  CharPlane[40][20] = 'o';
  AnsiDecoder d;
  DecodeAnsi(d, Esc("[33;41mX"));
  StoreAnsiPicture(d);
  EXPECT_EQ(CharPlane[0][0], 'X');
  EXPECT_EQ(ForePlane[0][0], 3);
  EXPECT_EQ(BackPlane[0][0], 1);
  EXPECT_EQ(CharPlane[40][20], Space);
  EXPECT_EQ(CharPlane[80][0], 'k');
  EXPECT_EQ(CharPlane[0][30], 'k');
  // The running colours become the editor's current ones, here 3 on 1 from 33;41.
  EXPECT_EQ(ForeColor, 3);
  EXPECT_EQ(BackColor, 1);
}
