// Both writers walk the same written extent (WrittenRows, WrittenCells) over every row of the
// picture; the ANSI one adds a colour code in front of a cell whenever its colour differs from
// the last one emitted, a pair carried across line ends for the whole file, and the codes of
// bold and blink where they start.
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
// Where an attribute ends the reset ends them all, and the colours with it: viewers of the
// scene do not all know the codes that end one (22, 25).
constexpr const char* ResetCode = "\x1B[0m";
constexpr const char* BoldCode = "\x1B[1m";
constexpr const char* BlinkCode = "\x1B[5m";
constexpr uint8_t ResetFore = 7, ResetBack = 0;
constexpr uint8_t Unstorable[] = {0x1A, 0x0D, 0x0A, 0x1B};  // end of file, row ends, sequence start
}  // namespace

static bool CellBlank(const PictureRow& row, int x) { return row.Chars[x] == Space; }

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

int WrittenRows() { return LastDrawnRow() + 1; }

static void AppendCode(std::string& out, char layer, uint8_t colour) {
  out += Esc;
  out += '[';
  out += layer;
  out += static_cast<char>('0' + colour);
  out += 'm';
}

// The emitted state: colours and attributes as a reader has them after the codes so far.
struct Emitted {
  int fore, back;
  uint8_t attrs;
};

static void AppendAttrCodes(std::string& out, Emitted& last, uint8_t attrs) {
  if (last.attrs & ~attrs) {
    out += ResetCode;
    last = {ResetFore, ResetBack, NoAttrs};
  }
  if ((attrs & AttrBold) && !(last.attrs & AttrBold)) out += BoldCode;
  if ((attrs & AttrBlink) && !(last.attrs & AttrBlink)) out += BlinkCode;
  last.attrs = attrs;
}

// Whether a written cell has bold or blink: the picture is then one of the scene's.
static bool WritesAttributes(const PictureRows& rows, int written) {
  for (int y = 0; y < written; y++) {
    int cells = WrittenCells(rows[y]);
    for (int x = 0; x < cells; x++)
      if (rows[y].Attrs[x] != NoAttrs) return true;
  }
  return false;
}

std::string EncodeAnsi() {
  const PictureRows& rows = WholePicture();
  // One more than the first cell's colours, so the file always opens with both codes.
  Emitted last{rows[0].Fores[0] + 1, rows[0].Backs[0] + 1, NoAttrs};
  std::string out;
  int written = WrittenRows();
  // The scene's files have no line end after a row that fills all 80 columns: their viewers
  // (ansilove among them) go on at the next row there, and would show an empty row below each
  // full one that had a line end. A picture without bold and blink is written as it always was.
  bool sceneRows = WritesAttributes(rows, written);
  for (int y = 0; y < written; y++) {
    const PictureRow& row = rows[y];
    int cells = WrittenCells(row);
    for (int x = 0; x < cells; x++) {
      if (row.Attrs[x] != last.attrs) AppendAttrCodes(out, last, row.Attrs[x]);
      if (row.Fores[x] != last.fore) {
        last.fore = row.Fores[x];
        AppendCode(out, '3', row.Fores[x]);
      }
      if (row.Backs[x] != last.back) {
        last.back = row.Backs[x];
        AppendCode(out, '4', row.Backs[x]);
      }
      out += static_cast<char>(row.Chars[x]);
    }
    if (!(sceneRows && cells == ShownCols)) out += LineEnd;
  }
  out += ResetLine;
  return out;
}

std::string EncodePlainText() {
  const PictureRows& rows = WholePicture();
  std::string out;
  int written = WrittenRows();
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
    const PictureRow& was = RowOrBlank(rows, static_cast<size_t>(y));
    const PictureRow& back = DecodedRow(read, y);
    for (int x = 0; x < ShownCols; x++) {
      uint8_t attrsDiffer = back.Attrs[x] ^ was.Attrs[x];
      if (back.Chars[x] != was.Chars[x] || back.Backs[x] != was.Backs[x] || (attrsDiffer & AttrBlink) ||
          (!CellBlank(was, x) && (back.Fores[x] != was.Fores[x] || attrsDiffer)))
        return false;
    }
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
