// Font modules (*.chr) of the text generator: finds one glyph by its marker line, reading the
// file from its start through the DOS layer, and previews it on the screen or stamps it into the
// canvas planes, moving the running column on by the glyph's width plus one.
#pragma once
#include <cstdint>
#include <string>

extern std::string FontPath;  // DOS path of the current font module, set by the dialog
extern uint16_t TextGenX;     // running column in cells; PutGlyph adds W + 1 per glyph found

constexpr int GlyphPreview = 1;  // PutGlyph mode: draw on the screen in the canvas geometry
constexpr int GlyphStamp = 2;    // PutGlyph mode: store into CharPlane, ForePlane, BackPlane
constexpr int FontLineMax = 255;  // characters kept of a line; the rest of a longer one is skipped

void FontModuleReset();

// Looks up `letter` in the font module at FontPath and places its rows from (startCol, startRow);
// a character goes only where TextGenX-before-the-glyph + its place in the row < colLimit and
// its row < rowLimit. A missing glyph changes nothing. Returns the DOS error number of a failed
// open or read (0 when the file was read, glyph found or not).
int PutGlyph(uint8_t letter, uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode);

// Opens the font module at dosPath and reads it through; the DOS error number, 0 when readable.
int FontModuleError(const std::string& dosPath);
