// Both writers walk the same written extent (WrittenRows, WrittenCells) over every row of the
// picture; the ANSI one adds a colour code in front of a cell whenever its colour differs from the last one emitted, a pair
// carried across line ends for the whole file.
#include "files/ansi_writer.h"

#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "files/ansi_reader.h"
#include "files/sauce.h"
#include "pc/dos.h"

namespace {
constexpr char Esc = 0x1B;
constexpr const char* LineEnd = "\r\n";
constexpr const char* ResetLine = "\x1B[0m\r\n";
}  // namespace

static bool CellBlank(const PictureRow& row, int x) { return row.Chars[x] == Space; }

bool RowsBlankFrom(int r) {
  const PictureRows& rows = WholePicture();
  for (int y = r; y < static_cast<int>(rows.size()); y++)
    if (!RowBlank(rows[y])) return false;
  return true;
}

// Up to the first blank after the last non-blank cell, or to column 79; cell 0 alone when the
// row is blank.
static int WrittenCells(const PictureRow& row) {
  int last = -1;
  for (int x = 0; x < ShownCols; x++)
    if (!CellBlank(row, x)) last = x;
  return last < 0 ? 1 : (last + 2 < ShownCols ? last + 2 : ShownCols);
}

// Rows 0 up to the last non-blank row, and always row 0.
static int WrittenRows(const PictureRows& rows) {
  int n = static_cast<int>(rows.size());
  while (n > 1 && RowBlank(rows[n - 1])) n--;
  return n;
}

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
  int written = WrittenRows(rows);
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
  int written = WrittenRows(rows);
  for (int y = 0; y < written; y++) {
    out.append(reinterpret_cast<const char*>(rows[y].Chars), WrittenCells(rows[y]));
    out += LineEnd;
  }
  return out;
}

bool PlainTextKeepsPicture() {
  static AnsiDecoder read;
  DecodeAnsi(read, EncodePlainText());
  const PictureRows& rows = WholePicture();
  for (int y = 0; y < static_cast<int>(rows.size()); y++) {
    const PictureRow& was = rows[y];
    const PictureRow& back = DecodedRow(read, y);
    for (int x = 0; x < ShownCols; x++)
      if (back.Chars[x] != was.Chars[x] || back.Backs[x] != was.Backs[x] ||
          (!CellBlank(was, x) && back.Fores[x] != was.Fores[x]))
        return false;
  }
  return true;
}

// DOS's safe save: a failure leaves the old file as it was.
int WriteAnsi(const std::string& dosName) {
  return pc::DosSaveFile(dosName, WithSauce(EncodeAnsi(), PictureSauce));
}

int WritePlainText(const std::string& dosName) {
  return pc::DosSaveFile(dosName, EncodePlainText());
}
