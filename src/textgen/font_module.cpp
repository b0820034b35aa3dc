// Font module reading and glyph placing. Each PutGlyph opens the file, reads it line by line in
// chunks through the DOS layer until the glyph's marker, reads width, height and rows, places
// the rows on the screen or in the planes, and closes the file again; no index is kept.
#include "textgen/font_module.h"

#include "canvas/canvas.h"
#include "platform/dos.h"
#include "ui/graphics.h"

std::string FontPath;
uint16_t TextGenX = 0;

namespace {

constexpr uint8_t Cr = 0x0D, Lf = 0x0A;
constexpr uint8_t CtrlZ = 0x1A;  // ends a DOS text file, as the run-time library reads one
constexpr char MarkerLead = '>';
constexpr uint32_t ChunkSize = 512;
constexpr int NoByte = -1;

// Colour number n is drawn in screen colour n + 7, as the canvas paints its cells.
constexpr int ScreenColourOf(int colourNumber) { return colourNumber + 7; }

// The font module being read.
struct FontFile {
  int Handle = -1;            // DOS handle while open
  uint8_t Chunk[ChunkSize];   // the bytes last read from the file
  uint32_t Pos = 0;           // next unread byte in Chunk
  uint32_t Len = 0;           // bytes held in Chunk
  bool Drained = false;       // the file has no more bytes to give
  int Error = pc::DosOk;      // first DOS error while reading
};
FontFile Font;

int OpenFont(const std::string& dosPath) {
  Font.Pos = Font.Len = 0;
  Font.Drained = false;
  Font.Error = pc::DosOk;
  return pc::DosOpen(dosPath, pc::OpenRead, Font.Handle);
}

// A read error ends the file here; it is reported when the file is closed.
int PeekByte() {
  if (Font.Pos == Font.Len && !Font.Drained) {
    uint32_t got = 0;
    int error = pc::DosRead(Font.Handle, Font.Chunk, ChunkSize, got);
    if (error != pc::DosOk) Font.Error = error;
    if (error != pc::DosOk || got == 0) Font.Drained = true;
    Font.Pos = 0;
    Font.Len = error == pc::DosOk ? got : 0;
  }
  return Font.Pos < Font.Len ? Font.Chunk[Font.Pos] : NoByte;
}

bool AtEnd() {
  int b = PeekByte();
  return b == NoByte || b == CtrlZ;
}

// One line without its end: CR LF, LF alone or CR alone. At the end of the file an empty line.
std::string ReadLine() {
  std::string line;
  while (!AtEnd()) {
    uint8_t b = Font.Chunk[Font.Pos++];
    if (b == Lf) break;
    if (b == Cr) {
      if (PeekByte() == Lf) Font.Pos++;
      break;
    }
    if (line.size() < FontLineMax) line += static_cast<char>(b);
  }
  return line;
}

int CloseFont() {
  int error = pc::DosClose(Font.Handle);
  Font.Handle = -1;
  return Font.Error != pc::DosOk ? Font.Error : error;
}

bool IsDigitOf(char ch, int base) {
  if (ch >= '0' && ch <= '9') return true;
  return base == 16 && ((ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'));
}

int DigitValue(char ch) {
  if (ch <= '9') return ch - '0';
  return (ch & ~0x20) - 'A' + 10;
}

// Leading spaces, an optional sign, decimal digits or "$" and hex digits, and nothing after;
// anything else is 0. Kept modulo 256, since width and height are bytes.
uint8_t ParseNumber(const std::string& line) {
  size_t k = 0;
  while (k < line.size() && line[k] == ' ') k++;
  bool negative = false;
  if (k < line.size() && (line[k] == '+' || line[k] == '-')) negative = line[k++] == '-';
  int base = 10;
  if (k < line.size() && line[k] == '$') {
    base = 16;
    k++;
  }
  if (k == line.size()) return 0;
  uint8_t value = 0;
  for (; k < line.size(); k++) {
    if (!IsDigitOf(line[k], base)) return 0;
    value = static_cast<uint8_t>(value * base + DigitValue(line[k]));
  }
  return negative ? static_cast<uint8_t>(-value) : value;
}

// Reads up to the marker line; false when the file ends first or the marker was its last line.
bool FindMarker(uint8_t letter) {
  const std::string marker{MarkerLead, static_cast<char>(letter)};
  std::string line;
  while (!AtEnd() && line != marker) line = ReadLine();
  return !AtEnd();
}

void PlaceCell(int c, int r, uint8_t ch, int mode) {
  if (mode == GlyphPreview) {
    if (ch == Space) return;
    Bar(CellLeft(c), CellTop(r), CellLeft(c) + 7, CellTop(r) + 7);
    OutTextXY(CellLeft(c), CellTop(r), std::string(1, static_cast<char>(ch)));
    return;
  }
  if (c >= ShownCols || r >= ShownRows) return;  // the planes' blank column and row stay blank
  CharPlane[c][r] = ch;
  if (ch == Space) return;
  ForePlane[c][r] = ForeColor;
  BackPlane[c][r] = BackColor;
}

// The limits are tested against the running column, not against where the cell lands.
void PlaceRows(uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode) {
  uint8_t width = ParseNumber(ReadLine());
  uint8_t height = ParseNumber(ReadLine());
  int p = TextGenX;
  TextGenX = static_cast<uint16_t>(p + width + 1);
  for (int j = 0; j < height; j++) {
    std::string row = ReadLine();
    if (mode == GlyphPreview) {
      SetColor(ScreenColourOf(ForeColor));
      SetFillStyle(SolidFill, ScreenColourOf(BackColor));
    }
    int r = startRow + j;
    for (int i = 1; i <= static_cast<int>(row.size()); i++)
      if (p + i < colLimit && r < rowLimit)
        PlaceCell(startCol + i - 1, r, static_cast<uint8_t>(row[i - 1]), mode);
  }
}

}  // namespace

void FontModuleReset() {
  FontPath.clear();
  TextGenX = 0;
}

int PutGlyph(uint8_t letter, uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode) {
  int error = OpenFont(FontPath);
  if (error != pc::DosOk) return error;
  if (FindMarker(letter)) PlaceRows(startCol, startRow, colLimit, rowLimit, mode);
  return CloseFont();
}

int FontModuleError(const std::string& dosPath) {
  int error = OpenFont(dosPath);
  if (error != pc::DosOk) return error;
  while (!AtEnd()) ReadLine();
  return CloseFont();
}
