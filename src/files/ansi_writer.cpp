// Both writers walk the same written extent (WrittenRows, WrittenCells) over every row of the
// picture; the ANSI one adds a colour code in front of a cell whenever its colour differs from the last one emitted, a pair
// carried across line ends for the whole file.
#include "files/ansi_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "files/ansi_reader.h"
#include "files/sauce.h"
#include "pc/dos.h"

namespace {
constexpr char Esc = 0x1B;
constexpr const char* LineEnd = "\r\n";
constexpr const char* ResetLine = "\x1B[0m\r\n";
constexpr uint8_t Unstorable[] = {0x1A, 0x0D, 0x0A, 0x1B};  // end of file, row ends, sequence start
}  // namespace

static bool CellBlank(const PictureRow& row, int x) { return row.Chars[x] == Space; }

// A blank on a background other than black shows as a coloured cell: it is part of the
// picture like any character. Only blanks on black may be left out at a row's end.
static bool CellShows(const PictureRow& row, int x) { return !CellBlank(row, x) || row.Backs[x] != 0; }

bool RowsBlankFrom(int r) {
  const PictureRows& rows = WholePicture();
  for (int y = r; y < static_cast<int>(rows.size()); y++)
    if (RowShows(rows[y])) return false;
  return true;
}

// Up to the first blank after the last cell that shows, or to column 79; cell 0 alone when
// the row shows nothing.
static int WrittenCells(const PictureRow& row) {
  int last = -1;
  for (int x = 0; x < ShownCols; x++)
    if (CellShows(row, x)) last = x;
  return last < 0 ? 1 : (last + 2 < ShownCols ? last + 2 : ShownCols);
}

static int WrittenRowsOf(const PictureRows& rows) {
  int n = static_cast<int>(rows.size());
  while (n > 1 && !RowShows(rows[n - 1])) n--;
  return n;
}

int WrittenRows() { return WrittenRowsOf(WholePicture()); }

static void AppendCode(std::string& out, char layer, uint8_t colour) {
  out += Esc;
  out += '[';
  out += layer;
  out += static_cast<char>('0' + colour);
  out += 'm';
}

std::string EncodeAnsi() {
  const PictureRows& rows = WholePicture();
  // One more than the first cell's colours, so the file always opens with both codes.
  int lastFore = rows[0].Fores[0] + 1, lastBack = rows[0].Backs[0] + 1;
  std::string out;
  int written = WrittenRowsOf(rows);
  for (int y = 0; y < written; y++) {
    const PictureRow& row = rows[y];
    int cells = WrittenCells(row);
    for (int x = 0; x < cells; x++) {
      if (row.Fores[x] != lastFore) {
        lastFore = row.Fores[x];
        AppendCode(out, '3', row.Fores[x]);
      }
      if (row.Backs[x] != lastBack) {
        lastBack = row.Backs[x];
        AppendCode(out, '4', row.Backs[x]);
      }
      out += static_cast<char>(row.Chars[x]);
    }
    out += LineEnd;
  }
  out += ResetLine;
  return out;
}

std::string EncodePlainText() {
  const PictureRows& rows = WholePicture();
  std::string out;
  int written = WrittenRowsOf(rows);
  for (int y = 0; y < written; y++) {
    out.append(reinterpret_cast<const char*>(rows[y].Chars), WrittenCells(rows[y]));
    out += LineEnd;
  }
  return out;
}

bool ReadsBackAsPicture(const std::string& bytes) {
  static AnsiDecoder read;
  DecodeAnsi(read, bytes);
  const PictureRows& rows = WholePicture();
  int height = std::max(static_cast<int>(rows.size()), DecodedRows(read));
  for (int y = 0; y < height; y++) {
    const PictureRow& was = y < static_cast<int>(rows.size()) ? rows[y] : BlankRow();
    const PictureRow& back = DecodedRow(read, y);
    for (int x = 0; x < ShownCols; x++)
      if (back.Chars[x] != was.Chars[x] || back.Backs[x] != was.Backs[x] ||
          (!CellBlank(was, x) && back.Fores[x] != was.Fores[x]))
        return false;
  }
  return true;
}

static bool PictureHolds(uint8_t ch) {
  for (const PictureRow& row : WholePicture())
    if (std::memchr(row.Chars, ch, ShownCols)) return true;
  return false;
}

std::string UnstorableChars() {
  std::string found;
  for (uint8_t ch : Unstorable)
    if (PictureHolds(ch)) found += static_cast<char>(ch);
  return found;
}

// DOS's safe save: a failure leaves the old file as it was.
int WriteAnsi(const std::string& dosName) {
  return pc::DosSaveFile(dosName, WithSauce(EncodeAnsi(), PictureSauce, WrittenRows()));
}

int WritePlainText(const std::string& dosName) {
  return pc::DosSaveFile(dosName, EncodePlainText());
}
