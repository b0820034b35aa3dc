// The FIGlet converter on arbitrary .flf bytes: the input is written to a file and converted.
// A refused font must say why. A converted module must have the module's shape: a title line,
// "; " comment lines, then glyphs in rising code order, each its marker, its width (the longest
// row), its height and as many rows of at most FontLineMax bytes, no other line that a lookup
// could take for a marker; its first and last glyph are stamped and must advance by width + 1.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fuzz_files.h"
#include "platform/dos.h"
#include "platform/headless/headless.h"
#include "textgen/figlet.h"
#include "textgen/font_module.h"

namespace {

constexpr char FontName[] = "FONT.FLF", ModuleName[] = "FONT.CHR";  // rewritten for every input
constexpr char Crlf[] = "\r\n";
constexpr char CommentLead[] = "; ";
constexpr size_t MaxHeight = 255;

struct ModuleGlyph {
  uint8_t Code;
  size_t Width;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> ModuleLines() {
  std::ifstream in(FuzzHostPath(ModuleName), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(Crlf, start);
    Check(end != std::string::npos);  // every line ends with CR LF
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool LooksLikeMarker(const std::string& line) { return line.size() == 2 && line[0] == '>'; }

bool IsDecimal(const std::string& line) {
  return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
}

bool Clean(const std::string& line) {
  return line.size() <= FontLineMax && line.find_first_of("\r\n\x1A") == std::string::npos;
}

std::vector<ModuleGlyph> CheckShape(const std::vector<std::string>& lines) {
  Check(!lines.empty() && Clean(lines[0]) && !LooksLikeMarker(lines[0]));
  size_t k = 1;
  while (k < lines.size() && lines[k].compare(0, 2, CommentLead) == 0) Check(Clean(lines[k++]));
  std::vector<ModuleGlyph> glyphs;
  while (k < lines.size()) {
    Check(LooksLikeMarker(lines[k]) && k + 2 < lines.size());
    uint8_t code = static_cast<uint8_t>(lines[k][1]);
    Check(glyphs.empty() || code > glyphs.back().Code);
    Check(IsDecimal(lines[k + 1]) && IsDecimal(lines[k + 2]));
    size_t width = std::stoul(lines[k + 1]), height = std::stoul(lines[k + 2]);
    Check(height >= 1 && height <= MaxHeight && k + 2 + height < lines.size());
    size_t longest = 0;
    for (size_t j = 0; j < height; j++) {
      const std::string& row = lines[k + 3 + j];
      Check(Clean(row) && !LooksLikeMarker(row));
      longest = std::max(longest, row.size());
    }
    Check(width == longest);
    glyphs.push_back({code, width});
    k += 3 + height;
  }
  return glyphs;
}

void CheckAdvance(const ModuleGlyph& g) {
  TextGenX = 0;
  Check(PutGlyph(g.Code, TextGenX, 0, CanvasCols, ShownRows, GlyphStamp) == pc::DosOk);
  Check(TextGenX == g.Width + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartWithFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile(FuzzHostPath(FontName), data, size);
  std::string error;
  if (!ConvertFigletFile(FuzzHostPath(FontName), FuzzHostPath(ModuleName), error)) {
    Check(!error.empty());
    return 0;
  }
  Check(error.empty());
  std::vector<ModuleGlyph> glyphs = CheckShape(ModuleLines());
  if (glyphs.empty()) return 0;
  ClearCanvas();
  FontModuleReset();
  FontPath = FuzzDosPath(ModuleName);
  CheckAdvance(glyphs.front());
  CheckAdvance(glyphs.back());
  return 0;
}
