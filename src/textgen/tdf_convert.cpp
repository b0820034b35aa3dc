// The converter's side of TheDraw font files: the file read whole (bounded), its fonts listed,
// and one font written as font module text through the editor's safe save.
#include "textgen/tdf_convert.h"

#include "pc/dos.h"
#include "pc/host_file.h"
#include "pc/safe_save.h"
#include "textgen/font_module.h"

namespace {

constexpr char Cr = 0x0D, Lf = 0x0A, CtrlZ = 0x1A, Blank = ' ';

// Overwritten by each decode in TdfFontModule, so it is good only until the next letter, and two
// conversions must not run at once.
TdfGlyph Glyph;  // the glyph being written

std::string Letters(const TdfFont& f) {
  std::string s;
  for (int i = 0; i < TdfLetters; i++)
    if (f.GlyphAt[i] != TdfNoGlyph) s += static_cast<char>(TdfFirstLetter + i);
  return s;
}

// A module line cannot hold its own line ends nor the end mark; those characters become blanks.
char ModuleChar(uint8_t ch) { return ch == Cr || ch == Lf || ch == CtrlZ ? Blank : static_cast<char>(ch); }

char ModuleChar(const TdfCell& c) { return c.Ink == TdfInk::None ? Blank : ModuleChar(c.Ch); }

std::string ModuleText(const std::string& text) {
  std::string s;
  for (char ch : text) s += ModuleChar(static_cast<uint8_t>(ch));
  return s;
}

void AddLine(std::string& text, const std::string& line) { text += line + "\r\n"; }

}  // namespace

// ParseTdf runs only on a complete read; error is left untouched on success.
bool ReadTdfHostFile(const std::string& hostPath, TdfFile& file, std::string& error) {
  std::string reason;
  pc::HostRead read = pc::ReadHostFile(hostPath, TdfFileBytesMax, file.Bytes, reason);
  if (read == pc::HostRead::TooLarge) error = hostPath + ": " + reason + ", more than any font file holds";
  if (read == pc::HostRead::Refused) error = "cannot read " + hostPath + ": " + reason;
  if (read != pc::HostRead::Done) return false;
  TdfError e = ParseTdf(file);
  if (e == TdfError::NotTdf) error = hostPath + ": not a TheDraw font file (no signature)";
  if (e == TdfError::NoFont) error = hostPath + ": no font in it can be read";
  return e == TdfError::None;
}

std::string TdfListing(const TdfFile& file) {
  std::string out;
  for (int n = 0; n < file.Count; n++) {
    const TdfFont& f = file.Fonts[n];
    // A skipped font takes no number: if the second of three is of an unknown kind, the third is
    // listed as 2, the number ConvertTdfFile expects.
    out += std::to_string(n + 1) + ": " + pc::PrintableName(f.Name) + " (" + TdfKindName(f.Kind) + ", spacing " +
           std::to_string(f.Spacing) + ", " + std::to_string(f.Letters) + " letters): " + Letters(f) + "\n";
    if (f.Damaged) out += "   " + std::to_string(f.Damaged) + " damaged letters left out\n";
  }
  if (file.DamagedFonts) out += std::to_string(file.DamagedFonts) + " damaged fonts left out\n";
  return out;
}

// font must be within 1..file.Count, as it is not tested here; a style out of range falls back to
// the default in DecodeTdfGlyph.
std::string TdfFontModule(const TdfFile& file, int font, int style) {
  const TdfFont& f = file.Fonts[font - 1];
  std::string text;
  // Longer than two characters, so IndexGlyphs cannot take it for a marker; ModuleText keeps a
  // line end in the name from splitting it.
  AddLine(text, "ansimal font module from the TheDraw font " + ModuleText(f.Name) + " (" + TdfKindName(f.Kind) + ")");
  for (int letter = TdfFirstLetter; letter < TdfFirstLetter + TdfLetters; letter++) {
    if (!DecodeTdfGlyph(file, font - 1, static_cast<uint8_t>(letter), style, Glyph)) continue;
    // PlaceRows reads width, height and then exactly that many rows after the marker, so this
    // order must hold and an empty row still needs its line.
    AddLine(text, std::string(1, '>') + static_cast<char>(letter));
    AddLine(text, std::to_string(Glyph.Width));
    AddLine(text, std::to_string(Glyph.Lines));
    for (int j = 0; j < Glyph.Lines; j++) {
      // One character per cell, so the row's length also indexes Cells while untouched places are
      // trimmed from its end: "A", None, "B", None becomes "A B". Blanks with ink stay, since they
      // are stamped.
      std::string row;
      for (int i = 0; i < Glyph.LineCells[j]; i++) row += ModuleChar(Glyph.Cells[j][i]);
      while (!row.empty() && row.back() == Blank && Glyph.Cells[j][row.size() - 1].Ink == TdfInk::None) row.pop_back();
      AddLine(text, ModuleRowLine(row));
    }
  }
  return text;
}

bool ConvertTdfFile(const std::string& tdfPath, int font, int style, const std::string& chrPath, std::string& error) {
  static TdfFile file;
  if (!ReadTdfHostFile(tdfPath, file, error)) return false;
  // Guards the unchecked index in TdfFontModule.
  if (font < 1 || font > file.Count) {
    error = tdfPath + " holds fonts 1 to " + std::to_string(file.Count) + ", not " + std::to_string(font);
    return false;
  }
  int e = pc::HostSaveFile(chrPath, TdfFontModule(file, font, style));
  if (e != pc::DosOk) error = "cannot write " + chrPath + ": " + pc::SaveErrorReason(e);
  // file is static and outlives the call, so its bytes are dropped here.
  file.Bytes.clear();
  return e == pc::DosOk;
}
