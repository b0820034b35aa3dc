// The TheDraw font file the text generator holds: read through DOS when it is chosen, one of its
// fonts and one outline style current; its glyphs previewed on the screen or stamped into the
// planes as a font module's are, a colour font's cells in their own colours and attributes.
#pragma once
#include <cstdint>
#include <string>

void TdfGlyphsReset();

// True for a name ending in ".tdf" (any case): such a file is read as a TheDraw font file.
bool IsTdfName(const std::string& dosPath);

enum class TdfLoad { Done, DosError, TooLarge, NotTdf, NoFont };
struct TdfLoadResult {
  TdfLoad What;
  int DosError;  // with DosError
  bool Damaged;  // with Done: damaged fonts or letters were left out
};
// Reads the file at dosPath; when it has a font, it is held with its first font current and the
// outline style reset, else the file held before stays.
TdfLoadResult LoadTdfFontFile(const std::string& dosPath);

// The held file's current font: "NAME (n/count)", with " Stil s" for an outline font.
std::string TdfFontLabel();
// Makes the next font current; false when the current one is the file's last.
bool NextTdfFont();
// Makes the next outline style current (after the last, the first); false unless the current
// font is an outline font.
bool NextOutlineStyle();
// Columns a space takes: the current font's spacing.
int TdfSpaceWidth();

// PutGlyph for the current font: the same limits, modes and running column, a glyph taking its
// width plus one; a cell the glyph leaves transparent is not placed.
void PutTdfGlyph(uint8_t letter, uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode);
