// Both writers walk the same written extent (WrittenRows, WrittenCells); the ANSI one adds a
// colour code in front of a cell whenever its colour differs from the last one emitted, a pair
// carried across line ends for the whole file, and the codes of bold and blink where they start.
#include "files/ansi_writer.h"

#include <cstdint>

#include "canvas/canvas.h"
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

static bool CellBlank(int x, int y) { return CharPlane[x][y] == Space; }

// A blank on a background other than black shows as a coloured cell: it is part of the
// picture like any character, and so is one that blinks (bright where iCE is on). Only plain
// blanks on black may be left out at a row's end.
static bool CellShows(int x, int y) {
  return !CellBlank(x, y) || BackPlane[x][y] != 0 || (AttrPlane[x][y] & AttrBlink);
}

bool RowsBlankFrom(int r) {
  for (int y = r; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++)
      if (CellShows(x, y)) return false;
  return true;
}

// Up to the first blank after the last cell that shows, or to column 79; cell 0 alone when
// the row shows nothing.
static int WrittenCells(int y) {
  int last = -1;
  for (int x = 0; x < ShownCols; x++)
    if (CellShows(x, y)) last = x;
  return last < 0 ? 1 : (last + 2 < ShownCols ? last + 2 : ShownCols);
}

int WrittenRows() {
  int rows = 1;
  while (rows < ShownRows && !RowsBlankFrom(rows)) rows++;
  return rows;
}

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
static bool WritesAttributes(int rows) {
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < WrittenCells(y); x++)
      if (AttrPlane[x][y] != NoAttrs) return true;
  return false;
}

std::string EncodeAnsi() {
  // One more than the first cell's colours, so the file always opens with both codes.
  Emitted last{ForePlane[0][0] + 1, BackPlane[0][0] + 1, NoAttrs};
  std::string out;
  int rows = WrittenRows();
  // The scene's files have no line end after a row that fills all 80 columns: their viewers
  // (ansilove among them) go on at the next row there, and would show an empty row below each
  // full one that had a line end. A picture without bold and blink is written as it always was.
  bool sceneRows = WritesAttributes(rows);
  for (int y = 0; y < rows; y++) {
    int cells = WrittenCells(y);
    for (int x = 0; x < cells; x++) {
      if (AttrPlane[x][y] != last.attrs) AppendAttrCodes(out, last, AttrPlane[x][y]);
      if (ForePlane[x][y] != last.fore) {
        last.fore = ForePlane[x][y];
        AppendCode(out, '3', ForePlane[x][y]);
      }
      if (BackPlane[x][y] != last.back) {
        last.back = BackPlane[x][y];
        AppendCode(out, '4', BackPlane[x][y]);
      }
      out += static_cast<char>(CharPlane[x][y]);
    }
    if (!(sceneRows && cells == ShownCols)) out += LineEnd;
  }
  out += ResetLine;
  return out;
}

std::string EncodePlainText() {
  std::string out;
  int rows = WrittenRows();
  for (int y = 0; y < rows; y++) {
    int cells = WrittenCells(y);
    for (int x = 0; x < cells; x++) out += static_cast<char>(CharPlane[x][y]);
    out += LineEnd;
  }
  return out;
}

bool ReadsBackAsPicture(const std::string& bytes) {
  AnsiDecoder read;
  DecodeAnsi(read, bytes);
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      uint8_t attrsDiffer = read.Attrs[x][y] ^ AttrPlane[x][y];
      if (read.Chars[x][y] != CharPlane[x][y] || read.Backs[x][y] != BackPlane[x][y] || (attrsDiffer & AttrBlink) ||
          (!CellBlank(x, y) && (read.Fores[x][y] != ForePlane[x][y] || attrsDiffer)))
        return false;
    }
  return true;
}

static bool PictureHolds(uint8_t ch) {
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++)
      if (CharPlane[x][y] == ch) return true;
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
