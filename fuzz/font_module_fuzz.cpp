// The font module reader on arbitrary bytes: the input is written to a file once, then glyphs are
// looked up in it and stamped into the planes or drawn as the preview does, the codes being a
// fixed few and those of the first marker lines the input holds (so found glyphs, however wide
// and tall, are read). The planes' blank column and row must stay blank, colours in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fuzz_files.h"
#include "platform/dos.h"
#include "platform/headless/headless.h"
#include "textgen/font_module.h"

namespace {

// Each lookup reads the file from its start, so a few: a usual letter and the last code.
constexpr uint8_t FixedCodes[] = {'A', 0xFF};
constexpr size_t MaxMarkerCodes = 4;
constexpr int MaxColour = 7;
// The text generator's calls: stamping at the cursor, the preview's row of sample letters.
constexpr int StampColLimit = CanvasCols, StampRowLimit = ShownRows;
constexpr uint16_t PreviewCol = 4;
constexpr int PreviewRow = 18, PreviewColLimit = 49, PreviewRowLimit = 26;

constexpr char ModuleName[] = "FONT.CHR";  // rewritten for every input

void Check(bool ok) {
  if (!ok) std::abort();
}

// The byte after each ">" that starts a line, as far as MaxMarkerCodes of them.
std::vector<uint8_t> MarkerCodes(const uint8_t* data, size_t size) {
  std::vector<uint8_t> codes;
  for (size_t i = 0; i + 1 < size && codes.size() < MaxMarkerCodes; i++) {
    bool lineStart = i == 0 || data[i - 1] == '\n' || data[i - 1] == '\r';
    if (lineStart && data[i] == '>') codes.push_back(data[i + 1]);
  }
  return codes;
}

void Look(uint8_t code, uint8_t choice) {
  int error = 0;
  if (choice & 1) {
    error = PutGlyph(code, PreviewCol + TextGenX, PreviewRow, PreviewColLimit, PreviewRowLimit, GlyphPreview);
  } else {
    int row = (choice >> 1) % ShownRows;
    error = PutGlyph(code, TextGenX, row, StampColLimit, StampRowLimit, GlyphStamp);
  }
  Check(error == pc::DosOk);
}

void CheckPlanes() {
  for (int x = 0; x < CanvasCols; x++)
    for (int y = 0; y < CanvasRows; y++) {
      Check(ForePlane[x][y] <= MaxColour && BackPlane[x][y] <= MaxColour);
      if (x >= ShownCols || y >= ShownRows) Check(CharPlane[x][y] == Space);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pc::headless::Start();
  FuzzMapFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile(FuzzHostPath(ModuleName), data, size);
  ClearCanvas();
  FontModuleReset();
  FontPath = FuzzDosPath(ModuleName);
  Check(FontModuleError(FontPath) == pc::DosOk);
  uint8_t choice = size > 0 ? data[size - 1] : 0;
  TextGenX = choice % ShownCols;
  for (uint8_t code : FixedCodes) Look(code, choice++);
  for (uint8_t code : MarkerCodes(data, size)) Look(code, choice++);
  CheckPlanes();
  return 0;
}
