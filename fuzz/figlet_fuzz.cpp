// The FIGlet converter on arbitrary .flf bytes: the input is written to a file and converted.
// A refused font must say why. A converted module must have the module's shape: a title line,
// "; " comment lines, then glyphs in rising code order, each its marker, its width (the longest
// row), its height and as many rows of at most FontLineMax bytes, no other line that a lookup
// could take for a marker; its first and last glyph are stamped and must advance by width + 1.
// A plain reading of the font done here says whether it must be refused, and if not, every
// byte of the module.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fuzz_files.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"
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

// --- The plain reading of the font ---

// What the reading goes by: the font's lines, how its text is decoded, its hard blank.
struct PlainFont {
  std::vector<std::string> Lines;  // split at LF, a CR before it dropped
  size_t Next = 0;
  bool Utf8 = true;
  char32_t HardBlank = 0;
  long Height = 0;
  std::map<uint8_t, std::vector<std::string>> Glyphs;  // by code page 437 byte
} Font;

std::vector<std::string> SplitAtLf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
  return lines;
}

// Bytes a UTF-8 sequence with this lead takes, 0 for a byte that cannot lead one. Overlong
// forms count, as in the converter's lenient reading.
int SequenceBytes(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 0;
}

// The characters of UTF-8 text; false when it is not UTF-8.
bool FromUtf8(const std::string& s, std::u32string& out) {
  static const uint8_t LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  for (size_t i = 0; i < s.size();) {
    int n = SequenceBytes(static_cast<uint8_t>(s[i]));
    if (n == 0 || i + n > s.size()) return false;
    char32_t u = static_cast<uint8_t>(s[i]) & LeadBits[n];
    for (int k = 1; k < n; k++) {
      if ((static_cast<uint8_t>(s[i + k]) >> 6) != 2) return false;
      u = (u << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    }
    out += u;
    i += n;
  }
  return true;
}

std::u32string Chars(const std::string& line) {
  std::u32string out;
  if (Font.Utf8) {
    FromUtf8(line, out);
  } else {
    for (char ch : line) out += static_cast<uint8_t>(ch);
  }
  return out;
}

// A character of the font's text in code page 437: "?" for controls, characters the code page
// lacks and those that would end a module's line.
char Cp437(char32_t u) {
  uint8_t code = '?';
  if (u < 0x20 || (u >= 0x7F && u < 0xA0) || !pc::UnicodeToCp437(u, code)) return '?';
  if (code == '\r' || code == '\n' || code == 0x1A) return '?';
  return static_cast<char>(code);
}

std::string CellText(const std::u32string& chars) {
  std::string out;
  for (char32_t u : chars) out += u == Font.HardBlank ? ' ' : Cp437(u);
  return out;
}

// A glyph row: trailing blanks, then the end mark and its repeats off; at most FontLineMax
// cells, and a row that would read as a marker is given a blank.
std::string GlyphRow(std::u32string chars) {
  while (!chars.empty() && (chars.back() == ' ' || chars.back() == '\t')) chars.pop_back();
  if (!chars.empty()) {
    char32_t mark = chars.back();
    while (!chars.empty() && chars.back() == mark) chars.pop_back();
  }
  std::string row = CellText(chars).substr(0, FontLineMax);
  if (row.size() == 2 && row[0] == '>') row += ' ';
  return row;
}

// Takes Height lines as the glyph for the code; false when the font ends first.
bool PlainGlyph(long code) {
  if (Font.Lines.size() - Font.Next < static_cast<size_t>(Font.Height)) return false;
  std::vector<std::string> rows;
  for (long j = 0; j < Font.Height; j++) rows.push_back(GlyphRow(Chars(Font.Lines[Font.Next++])));
  bool blank = std::all_of(rows.begin(), rows.end(), [](const std::string& r) { return r.empty(); });
  if (blank || code < 0 || code > 0x10FFFF) return true;
  char32_t u = static_cast<char32_t>(code);
  char byte = Cp437(u);
  if (byte == '?' && u != '?') return true;
  Font.Glyphs[static_cast<uint8_t>(byte)] = rows;
  return true;
}

// The module the font must give, or false when it must be refused.
bool PlainModule(const std::string& text, std::string& module) {
  Font = PlainFont();
  bool signature = text.rfind("flf2a", 0) == 0;
  if (signature && text.find('\n') == std::string::npos && text.find('\r') != std::string::npos) return false;
  Font.Lines = SplitAtLf(text);
  std::u32string all;
  Font.Utf8 = FromUtf8(text, all);
  if (Font.Lines.empty() || Font.Lines[0].rfind("flf2a", 0) != 0) return false;
  const std::string& header = Font.Lines[0];
  std::u32string headerChars = Chars(header);
  if (headerChars.size() < 6) return false;
  Font.HardBlank = headerChars[5];
  size_t blankBytes = Font.Utf8 ? SequenceBytes(static_cast<uint8_t>(header[5])) : 1;
  std::string numbers = header.substr(5 + blankBytes);
  long values[5];
  const char* p = numbers.c_str();
  for (long& v : values) {
    char* end = nullptr;
    v = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
  }
  Font.Height = values[0];
  long comments = values[4];
  if (Font.Height < 1 || Font.Height > 255 || comments < 0 || static_cast<size_t>(comments) >= Font.Lines.size())
    return false;
  module = "Font module made from the FIGlet font " + std::string(FontName) + Crlf;
  for (long n = 1; n <= comments; n++) module += CommentLead + CellText(Chars(Font.Lines[n])).substr(0, FontLineMax - 2) + Crlf;
  Font.Next = static_cast<size_t>(comments) + 1;
  for (long code = 32; code <= 126; code++)
    if (!PlainGlyph(code)) return false;
  for (long code : {196, 214, 220, 228, 246, 252, 223})
    if (Font.Next < Font.Lines.size() && !PlainGlyph(code)) return false;
  while (Font.Next < Font.Lines.size()) {
    const std::string tag = Font.Lines[Font.Next];
    char* end = nullptr;
    long code = std::strtol(tag.c_str(), &end, 0);
    if (end == tag.c_str()) break;
    Font.Next++;
    if (!PlainGlyph(code)) return false;
  }
  for (const auto& [code, rows] : Font.Glyphs) {
    size_t width = 0;
    for (const std::string& row : rows) width = std::max(width, row.size());
    module += std::string{'>', static_cast<char>(code)} + Crlf + std::to_string(width) + Crlf +
              std::to_string(rows.size()) + Crlf;
    for (const std::string& row : rows) module += row + Crlf;
  }
  return module.size() <= FontModuleBytesMax;
}

// --- The module as written ---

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
  std::string error, expected;
  bool refuse = !PlainModule(std::string(reinterpret_cast<const char*>(data), size), expected);
  if (!ConvertFigletFile(FuzzHostPath(FontName), FuzzHostPath(ModuleName), error)) {
    Check(!error.empty() && refuse);
    return 0;
  }
  Check(error.empty() && !refuse);
  std::ifstream written(FuzzHostPath(ModuleName), std::ios::binary);
  Check(std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()) == expected);
  std::vector<ModuleGlyph> glyphs = CheckShape(ModuleLines());
  if (glyphs.empty()) return 0;
  ClearCanvas();
  FontModuleReset();
  FontPath = FuzzDosPath(ModuleName);
  CheckAdvance(glyphs.front());
  CheckAdvance(glyphs.back());
  return 0;
}
