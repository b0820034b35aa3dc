// FIGlet fonts to font modules. The .flf file is read whole (up to a limit) and taken line by
// line; the header, the required characters 32..126, the seven German ones and the code-tagged
// ones are taken glyph by glyph at full width, codes and glyph characters are mapped to code
// page 437, and the module is written.
#include "textgen/figlet.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host_file.h"
#include "pc/safe_save.h"
#include "textgen/font_module.h"

namespace {

constexpr char Signature[] = "flf2a";
constexpr size_t SignatureLength = 5;
constexpr char32_t FirstRequired = 32, LastRequired = 126;
// The German characters follow the required ones, in this order, without code tags.
constexpr char32_t GermanCodes[] = {196, 214, 220, 228, 246, 252, 223};
constexpr char32_t Delete = 0x7F, FirstLatin1 = 0xA0, LastUnicode = 0x10FFFF;
constexpr uint8_t Unknown = '?';
constexpr int GlyphCodes = 256;
constexpr size_t CommentLead = 2;  // "; " before each of the font's own comment lines
constexpr char Crlf[] = "\r\n";
constexpr size_t CrlfLength = 2;
constexpr char Lf = '\n', Cr = '\r';
// FIGlet fonts are kilobytes; even one with thousands of code-tagged characters stays far below.
constexpr size_t FontBytesMax = 16 * 1024 * 1024;
constexpr char TitleLead[] = "Font module made from the FIGlet font ";

// A glyph of the module being built.
struct Glyph {
  bool Present = false;
  std::vector<std::string> Rows;  // code page 437, as wide as the FIGlet rows
};

// The conversion in progress; filled anew by every ConvertFigletFile.
struct Conversion {
  std::string Name;                // the .flf path, for messages
  std::string Text;                // the file's bytes
  size_t LineCount = 0;            // lines of Text: each LF ends one, a last one may lack it
  size_t Next = 0;                 // index of the next line to take
  size_t NextAt = 0;               // where that line starts in Text
  bool Utf8 = false;               // glyph text is UTF-8; otherwise Latin-1
  char32_t HardBlank = '$';        // stands for a blank the font keeps
  int Height = 0;                  // rows of every glyph, 1..255
  std::string Module;              // the module's title and comment lines, then its glyphs
  Glyph Glyphs[GlyphCodes];        // by code page 437 byte; a later definition replaces an earlier
  std::string Error;
};
Conversion Fig;

bool Fail(const std::string& problem) {
  Fig.Error = Fig.Name + ": " + problem;
  return false;
}

// --- Lines of the font: taken in order from the bytes, never all held apart ---

bool ReadFont(const std::string& path) {
  std::string reason;
  pc::HostRead read = pc::ReadHostFile(path, FontBytesMax, Fig.Text, reason);
  if (read == pc::HostRead::TooLarge) return Fail(reason + ", more than any FIGlet font needs");
  if (read != pc::HostRead::Done) return Fail("cannot be read: " + reason);
  const std::string& text = Fig.Text;
  Fig.LineCount = static_cast<size_t>(std::count(text.begin(), text.end(), Lf));
  if (!text.empty() && text.back() != Lf) Fig.LineCount++;
  bool signature = text.compare(0, SignatureLength, Signature) == 0;
  if (signature && text.find(Lf) == std::string::npos && text.find(Cr) != std::string::npos)
    return Fail("lines end with CR alone (old Mac text); a FIGlet font ends them with LF or CR LF");
  return true;
}

size_t LinesLeft() { return Fig.LineCount - Fig.Next; }

// The next line without its end; an empty view past the last.
std::string_view PeekLine() {
  std::string_view rest = std::string_view(Fig.Text).substr(std::min(Fig.NextAt, Fig.Text.size()));
  std::string_view line = rest.substr(0, rest.find(Lf));
  if (!line.empty() && line.back() == Cr) line.remove_suffix(1);
  return line;
}

std::string_view TakeLine() {
  std::string_view line = PeekLine();
  size_t end = Fig.Text.find(Lf, Fig.NextAt);
  Fig.NextAt = end == std::string::npos ? Fig.Text.size() : end + 1;
  Fig.Next++;
  return line;
}

// --- Text of the font: UTF-8 when every line is, else Latin-1 ---

int Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// The UTF-8 character at k, k moved past it; false for a malformed sequence.
bool NextUtf8(std::string_view text, size_t& k, char32_t& u) {
  uint8_t lead = static_cast<uint8_t>(text[k]);
  int length = Utf8Length(lead);
  if (length == 0 || k + length > text.size()) return false;
  u = length == 1 ? lead : lead & (0x7F >> length);
  for (int n = 1; n < length; n++) {
    uint8_t more = static_cast<uint8_t>(text[k + n]);
    if ((more & 0xC0) != 0x80) return false;
    u = (u << 6) | (more & 0x3F);
  }
  k += length;
  return true;
}

// Appends the characters of a UTF-8 line; false at the first malformed sequence.
bool DecodeUtf8(std::string_view line, std::u32string& out) {
  char32_t u = 0;
  for (size_t k = 0; k < line.size(); out += u)
    if (!NextUtf8(line, k, u)) return false;
  return true;
}

// Line ends are single bytes that no sequence holds, so every line is UTF-8 when the whole is.
bool AllUtf8(std::string_view text) {
  char32_t u = 0;
  for (size_t k = 0; k < text.size();)
    if (!NextUtf8(text, k, u)) return false;
  return true;
}

std::u32string Decode(std::string_view line) {
  std::u32string out;
  if (Fig.Utf8) {
    DecodeUtf8(line, out);
    return out;
  }
  for (char ch : line) out += static_cast<uint8_t>(ch);
  return out;
}

// Line ends and the text file's end mark cannot stand inside a line of a font module.
bool SafeInLine(uint8_t code) { return code != '\n' && code != '\r' && code != 0x1A; }

bool IsControl(char32_t u) { return u < FirstRequired || (u >= Delete && u < FirstLatin1); }

uint8_t TextByte(char32_t u) {
  uint8_t code = Unknown;
  if (IsControl(u) || !pc::UnicodeToCp437(u, code) || !SafeInLine(code)) return Unknown;
  return code;
}

uint8_t CellByte(char32_t u) { return u == Fig.HardBlank ? ' ' : TextByte(u); }

std::string ToCp437(const std::u32string& text) {
  std::string out;
  for (char32_t u : text) out += static_cast<char>(CellByte(u));
  return out;
}

// --- The module's text, which the text generator must be able to take whole ---

bool AddModuleLine(const std::string& line) {
  if (Fig.Module.size() + line.size() + CrlfLength > FontModuleBytesMax)
    return Fail("the font module would be larger than " + pc::SizeText(FontModuleBytesMax) +
                ", more than the text generator reads");
  Fig.Module += line + Crlf;
  return true;
}

// The font's file name as code page 437 text: a line end or other control character in the
// name would start lines of its own (even glyphs) in the module.
std::string TitleLine() {
  std::string_view fileName = std::string_view(Fig.Name).substr(Fig.Name.find_last_of('/') + 1);
  std::u32string name;
  if (!DecodeUtf8(fileName, name)) {
    name.clear();
    for (char ch : fileName) name += static_cast<uint8_t>(ch);
  }
  std::string line = TitleLead;
  for (char32_t u : name) line += static_cast<char>(TextByte(u));
  return line.substr(0, FontLineMax);
}

// --- Header and glyphs ---

bool ParseHeader() {
  std::string_view first = TakeLine();
  if (Fig.LineCount == 0 || first.substr(0, SignatureLength) != Signature)
    return Fail("not a FIGlet font (no flf2a signature)");
  std::u32string header = Decode(first);
  if (header.size() <= SignatureLength) return Fail("header has no hard blank");
  Fig.HardBlank = header[SignatureLength];
  // The numbers follow the hard blank, which is one character but may be several bytes.
  size_t blankBytes = Fig.Utf8 ? Utf8Length(static_cast<uint8_t>(first[SignatureLength])) : 1;
  std::string numbers(first.substr(SignatureLength + blankBytes));
  long values[5];
  const char* p = numbers.c_str();
  for (long& value : values) {
    char* end = nullptr;
    value = std::strtol(p, &end, 10);
    if (end == p) return Fail("header lacks height, baseline, length, layout or comment count");
    p = end;
  }
  long height = values[0], comments = values[4];
  if (height < 1 || height > 255) return Fail("height " + std::to_string(height) + " is not 1..255");
  if (comments < 0 || static_cast<size_t>(comments) >= Fig.LineCount)
    return Fail("comment count " + std::to_string(comments) + " runs past the end of the file");
  Fig.Height = static_cast<int>(height);
  for (long n = 1; n <= comments; n++)
    if (!AddModuleLine("; " + ToCp437(Decode(TakeLine())).substr(0, FontLineMax - CommentLead))) return false;
  return true;
}

// Trailing blanks, then the end mark (the row's last character) with all its copies.
void StripEndMarks(std::u32string& row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
  if (row.empty()) return;
  char32_t mark = row.back();
  while (!row.empty() && row.back() == mark) row.pop_back();
}

std::string ModuleRow(const std::u32string& row) {
  std::string out = ToCp437(row);
  if (out.size() > FontLineMax) out.resize(FontLineMax);
  return ModuleRowLine(out);
}

// Where a code ends up in the module; false for codes the module cannot or need not hold.
bool ModuleCode(long code, uint8_t& byte) {
  if (code < 0 || code > static_cast<long>(LastUnicode) || IsControl(static_cast<char32_t>(code))) return false;
  return pc::UnicodeToCp437(static_cast<char32_t>(code), byte) && SafeInLine(byte);
}

// Takes the next glyph's rows; false when the file ends inside it.
bool TakeGlyph(long code) {
  if (LinesLeft() < static_cast<size_t>(Fig.Height))
    return Fail("the file ends inside the character with code " + std::to_string(code));
  std::vector<std::string> rows;
  bool empty = true;
  for (int j = 0; j < Fig.Height; j++) {
    std::u32string row = Decode(TakeLine());
    StripEndMarks(row);
    rows.push_back(ModuleRow(row));
    if (!rows.back().empty()) empty = false;
  }
  uint8_t byte = 0;
  // FIGlet fonts leave out a character by giving it no width.
  if (empty || !ModuleCode(code, byte)) return true;
  Fig.Glyphs[byte].Present = true;
  Fig.Glyphs[byte].Rows = rows;
  return true;
}

// A code tag: decimal, 0x hexadecimal or 0 octal, then anything; reading stops at a line without.
bool ReadCodeTag(long& code) {
  if (LinesLeft() == 0) return false;
  const std::string line(PeekLine());
  char* end = nullptr;
  code = std::strtol(line.c_str(), &end, 0);
  if (end == line.c_str()) return false;
  TakeLine();
  return true;
}

bool ReadGlyphs() {
  for (char32_t code = FirstRequired; code <= LastRequired; code++)
    if (!TakeGlyph(code)) return false;
  for (char32_t code : GermanCodes) {
    if (LinesLeft() == 0) return true;
    if (!TakeGlyph(code)) return false;
  }
  long code = 0;
  while (ReadCodeTag(code))
    if (!TakeGlyph(code)) return false;
  return true;
}

// --- The font module ---

size_t Width(const Glyph& g) {
  size_t width = 0;
  for (const std::string& row : g.Rows) width = std::max(width, row.size());
  return width;
}

bool WriteModule(const std::string& chrPath) {
  for (int code = 0; code < GlyphCodes; code++) {
    const Glyph& g = Fig.Glyphs[code];
    if (!g.Present) continue;
    bool fits = AddModuleLine(std::string(1, '>') + static_cast<char>(code)) &&
                AddModuleLine(std::to_string(Width(g))) && AddModuleLine(std::to_string(g.Rows.size()));
    for (const std::string& row : g.Rows) fits = fits && AddModuleLine(row);
    if (!fits) return false;
  }
  // The editor's safe save: a failure leaves an old module whole.
  int e = pc::HostSaveFile(chrPath, Fig.Module);
  if (e != pc::DosOk) return Fail("cannot write " + chrPath + ": " + pc::SaveErrorReason(e));
  return true;
}

}  // namespace

bool ConvertFigletFile(const std::string& flfPath, const std::string& chrPath, std::string& error) {
  Fig = Conversion();
  Fig.Name = flfPath;
  bool done = ReadFont(flfPath);
  if (done) {
    Fig.Utf8 = AllUtf8(Fig.Text);
    done = AddModuleLine(TitleLine()) && ParseHeader() && ReadGlyphs() && WriteModule(chrPath);
  }
  error = done ? std::string() : Fig.Error;
  Fig = Conversion();  // the bytes and glyphs of a large font are not kept
  return done;
}
