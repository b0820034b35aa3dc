// Font module reading and glyph placing. A module is read once through the DOS layer, up to a
// limit, when it is chosen, and the place of each letter's first marker noted; PutGlyph reads
// width, height and rows from there and places them on the screen or in the planes.
#include "textgen/font_module.h"

#include <cstring>

#include "canvas/canvas.h"
#include "pc/dos.h"
#include "ui/graphics.h"

std::string FontPath;
uint16_t TextGenX = 0;

namespace {

constexpr uint8_t Cr = 0x0D, Lf = 0x0A;
constexpr uint8_t CtrlZ = 0x1A;  // ends a DOS text file, as the run-time library reads one
constexpr char MarkerLead = '>';
constexpr uint32_t ChunkSize = 65536;
constexpr int NoByte = -1;
constexpr int Letters = 256;
constexpr uint32_t NoGlyph = UINT32_MAX;

// A font module as read when it was chosen.
struct FontModule {
  std::string Path;           // DOS path it was read from; empty when none is held
  std::string Bytes;          // the file up to its end mark (1Ah), at most FontModuleBytesMax
  uint32_t GlyphAt[Letters];  // where the line after each letter's first marker starts in
                              // Bytes; NoGlyph when there is none or it is the last line
};
FontModule Module, Incoming;  // Incoming is filled by a load and replaces Module when it succeeds
uint8_t Chunk[ChunkSize];     // the piece of the file being read
uint32_t Pos = 0;             // next unread byte of Module.Bytes (or Incoming's while indexing)
const std::string* Text = &Module.Bytes;  // the bytes ReadLine takes from

int PeekByte() { return Pos < Text->size() ? static_cast<uint8_t>((*Text)[Pos]) : NoByte; }

bool AtEnd() { return PeekByte() == NoByte; }

// One line without its end: CR LF, LF alone or CR alone. At the end of the file an empty line.
std::string ReadLine() {
  std::string line;
  while (!AtEnd()) {
    uint8_t b = static_cast<uint8_t>((*Text)[Pos++]);
    if (b == Lf) break;
    if (b == Cr) {
      if (PeekByte() == Lf) Pos++;
      break;
    }
    if (line.size() < FontLineMax) line += static_cast<char>(b);
  }
  return line;
}

// The file's bytes, up to its end mark (the run-time library's end of a text file) when asked;
// a file that holds more than the limit is refused after reading one byte past it.
int ReadBytes(int handle, size_t limit, bool toEndMark, std::string& bytes) {
  bytes.clear();
  for (;;) {
    uint32_t got = 0;
    int error = pc::DosRead(handle, Chunk, ChunkSize, got);
    if (error != pc::DosOk) return error;
    const void* mark = toEndMark ? std::memchr(Chunk, CtrlZ, got) : nullptr;
    uint32_t keep = mark ? static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - Chunk) : got;
    if (bytes.size() + keep > limit) return pc::DosNotEnoughMemory;
    bytes.append(reinterpret_cast<const char*>(Chunk), keep);
    if (mark || got == 0) return pc::DosOk;
  }
}

// Each letter's first marker line, as a search from the file's start finds it.
void IndexGlyphs(FontModule& m) {
  for (uint32_t& at : m.GlyphAt) at = NoGlyph;
  bool seen[Letters] = {};
  Text = &m.Bytes;
  Pos = 0;
  while (!AtEnd()) {
    std::string line = ReadLine();
    if (line.size() != 2 || line[0] != MarkerLead) continue;
    uint8_t letter = static_cast<uint8_t>(line[1]);
    if (seen[letter]) continue;
    seen[letter] = true;
    if (!AtEnd()) m.GlyphAt[letter] = Pos;
  }
  Text = &Module.Bytes;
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

// Goes to the line after the marker; false when the file has none or it was its last line.
bool FindMarker(uint8_t letter) {
  Pos = Module.GlyphAt[letter];
  return Pos != NoGlyph;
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
  AttrPlane[c][r] = NoAttrs;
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
  Module = FontModule();
  Incoming = FontModule();
}

int ReadFontFile(const std::string& dosPath, size_t limit, bool toEndMark, std::string& bytes) {
  int handle = -1;
  int error = pc::DosOpen(dosPath, pc::OpenRead, handle);
  if (error != pc::DosOk) return error;
  error = ReadBytes(handle, limit, toEndMark, bytes);
  int closeError = pc::DosClose(handle);
  return error != pc::DosOk ? error : closeError;
}

int LoadFontModule(const std::string& dosPath) {
  int error = ReadFontFile(dosPath, FontModuleBytesMax, true, Incoming.Bytes);
  if (error == pc::DosOk) {
    IndexGlyphs(Incoming);
    Incoming.Path = dosPath;
    std::swap(Module, Incoming);
  }
  Incoming = FontModule();
  return error;
}

std::string ModuleRowLine(std::string row) {
  if (row.size() == 2 && row[0] == MarkerLead) row += ' ';
  return row;
}

int PutGlyph(uint8_t letter, uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode) {
  if (Module.Path.empty() || Module.Path != FontPath) {
    int error = LoadFontModule(FontPath);
    if (error != pc::DosOk) return error;
  }
  if (FindMarker(letter)) PlaceRows(startCol, startRow, colLimit, rowLimit, mode);
  return pc::DosOk;
}
