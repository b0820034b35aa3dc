// The font module reader on arbitrary bytes: the input is written to a file once, then glyphs are
// looked up in it and stamped into the planes or drawn as the preview does, the codes being a
// fixed few and those of the first marker lines the input holds (so found glyphs, however wide
// and tall, are read). A second reading of the module from the bytes in memory, done the plain
// way, says what the stamps must leave in the planes and where the running column must stand.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fuzz_files.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"
#include "textgen/font_module.h"

namespace {

// Each lookup reads the file from its start, so a few: a usual letter and the last code.
constexpr uint8_t FixedCodes[] = {'A', 0xFF};
constexpr size_t MaxMarkerCodes = 4;
// The text generator's calls: stamping at the cursor, the preview's row of sample letters.
constexpr int StampColLimit = CanvasCols, StampRowLimit = ShownRows;
constexpr uint16_t PreviewCol = 4;
constexpr int PreviewRow = 18, PreviewColLimit = 49, PreviewRowLimit = 26;
// Cells hold a filler in red on blue before the stamps, so a space's kept colours show.
constexpr uint8_t Filler = '.', FillerFore = 1, FillerBack = 4;
constexpr uint8_t Cr = 0x0D, Lf = 0x0A, EndOfFile = 0x1A;

constexpr char ModuleName[] = "FONT.CHR";  // rewritten for every input

// The expected state: the planes and the running column as the stamps must leave them.
uint8_t Chars[CanvasCols][CanvasRows], Fores[CanvasCols][CanvasRows], Backs[CanvasCols][CanvasRows];
uint16_t Column;
std::vector<std::string> Lines;  // the module's lines, each cut to FontLineMax

void Check(bool ok) {
  if (!ok) std::abort();
}

// --- The plain reading ---

// Lines end at CR LF, LF or CR; 1Ah ends the file; a last line may lack its end.
void SplitLines(const uint8_t* data, size_t size) {
  Lines.clear();
  std::string line;
  bool open = false;  // bytes since the last line end
  for (size_t i = 0; i < size && data[i] != EndOfFile; i++) {
    if (data[i] == Lf || data[i] == Cr) {
      if (data[i] == Cr && i + 1 < size && data[i + 1] == Lf) i++;
      Lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (line.size() < FontLineMax) line += static_cast<char>(data[i]);
  }
  if (open) Lines.push_back(line);
}

int DigitOf(char ch, int base) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (base == 16 && ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (base == 16 && ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Spaces, a sign, decimal or "$" hex digits and nothing else; otherwise 0. Modulo 256.
uint8_t Number(const std::string& s) {
  size_t k = 0;
  while (k < s.size() && s[k] == ' ') k++;
  int sign = 1;
  if (k < s.size() && (s[k] == '-' || s[k] == '+')) sign = s[k++] == '-' ? -1 : 1;
  int base = k < s.size() && s[k] == '$' ? 16 : 10;
  if (base == 16) k++;
  if (k == s.size()) return 0;
  unsigned value = 0;
  for (; k < s.size(); k++) {
    int digit = DigitOf(s[k], base);
    if (digit < 0) return 0;
    value = (value * base + digit) % 256;
  }
  return static_cast<uint8_t>((sign * static_cast<int>(value) + 256) % 256);
}

std::string LineAt(size_t k) { return k < Lines.size() ? Lines[k] : std::string(); }

void ModelGlyph(uint8_t code, bool stamp, int startRow) {
  const std::string marker{'>', static_cast<char>(code)};
  size_t k = 0;
  std::string line;
  while (k < Lines.size() && line != marker) line = Lines[k++];
  if (k >= Lines.size()) return;  // not found, or the marker was the last line
  uint8_t width = Number(LineAt(k++)), height = Number(LineAt(k++));
  int p = Column;
  Column = static_cast<uint16_t>(p + width + 1);
  if (!stamp) return;
  for (int j = 0; j < height; j++) {
    std::string row = LineAt(k++);
    for (int i = 1; i <= static_cast<int>(row.size()); i++) {
      int c = p + i - 1, r = startRow + j;
      if (p + i >= StampColLimit || r >= StampRowLimit || c >= ShownCols) continue;
      uint8_t ch = static_cast<uint8_t>(row[i - 1]);
      Chars[c][r] = ch;
      if (ch == Space) continue;
      Fores[c][r] = ForeColor;
      Backs[c][r] = BackColor;
    }
  }
}

// --- The real reading ---

// The byte after each ">" that starts a line, as far as MaxMarkerCodes of them.
std::vector<uint8_t> MarkerCodes(const uint8_t* data, size_t size) {
  std::vector<uint8_t> codes;
  for (size_t i = 0; i + 1 < size && codes.size() < MaxMarkerCodes; i++) {
    bool lineStart = i == 0 || data[i - 1] == Lf || data[i - 1] == Cr;
    if (lineStart && data[i] == '>') codes.push_back(data[i + 1]);
  }
  return codes;
}

void Look(uint8_t code, uint8_t choice) {
  bool preview = choice & 1;
  int row = (choice >> 1) % ShownRows;
  ModelGlyph(code, !preview, row);
  int error = preview ? PutGlyph(code, PreviewCol + TextGenX, PreviewRow, PreviewColLimit, PreviewRowLimit, GlyphPreview)
                      : PutGlyph(code, TextGenX, row, StampColLimit, StampRowLimit, GlyphStamp);
  Check(error == pc::DosOk);
  Check(TextGenX == Column);
}

void FillCanvas() {
  FuzzFillCanvas(Filler, FillerFore, FillerBack);
  std::memcpy(Chars, CharPlane, sizeof Chars);
  std::memcpy(Fores, ForePlane, sizeof Fores);
  std::memcpy(Backs, BackPlane, sizeof Backs);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartWithFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile(FuzzHostPath(ModuleName), data, size);
  SplitLines(data, size);
  FillCanvas();
  FontModuleReset();
  FontPath = FuzzDosPath(ModuleName);
  Check(LoadFontModule(FontPath) == pc::DosOk);
  uint8_t choice = size > 0 ? data[size - 1] : 0;
  TextGenX = Column = choice % ShownCols;
  for (uint8_t code : FixedCodes) Look(code, choice++);
  for (uint8_t code : MarkerCodes(data, size)) Look(code, choice++);
  Check(std::memcmp(Chars, CharPlane, sizeof Chars) == 0);
  Check(std::memcmp(Fores, ForePlane, sizeof Fores) == 0);
  Check(std::memcmp(Backs, BackPlane, sizeof Backs) == 0);
  return 0;
}
