// Font modules (*.chr) of the text generator: a module is read once, when it is chosen; a glyph
// is found by its marker line, as a search from the file's start finds it, and previewed on the
// screen or stamped into the canvas planes, moving the running column on by its width plus one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

extern std::string FontPath;  // DOS path of the current font module, set by the dialog
extern uint16_t TextGenX;     // running column in cells; PutGlyph adds W + 1 per glyph found

constexpr int GlyphPreview = 1;  // PutGlyph mode: draw on the screen in the canvas geometry
constexpr int GlyphStamp = 2;    // PutGlyph mode: store into CharPlane, ForePlane, BackPlane
constexpr int FontLineMax = 255;  // characters kept of a line; the rest of a longer one is skipped
// Real modules are a few kilobytes; 256 glyphs as large as the canvas take about 630 kB.
constexpr size_t FontModuleBytesMax = 1024 * 1024;

void FontModuleReset();

// Looks up `letter` in the font module at FontPath (read first when it is not the one held) and
// places its rows from (startCol, startRow); a character goes only where TextGenX-before-the-
// glyph + its place in the row < colLimit and its row < rowLimit. A missing glyph changes
// nothing. Returns the error of that reading (0 when the module is held, glyph found or not).
int PutGlyph(uint8_t letter, uint16_t startCol, int startRow, int colLimit, int rowLimit, int mode);

// Reads the font module at dosPath, which PutGlyph then uses while FontPath names it; the DOS
// error number, DosNotEnoughMemory for a file larger than FontModuleBytesMax. On an error the
// module held before stays.
int LoadFontModule(const std::string& dosPath);

// Reads the whole file at dosPath into bytes, up to its end mark (1Ah) when toEndMark, as a
// module is read: the DOS error number, DosNotEnoughMemory for more than limit bytes.
int ReadFontFile(const std::string& dosPath, size_t limit, bool toEndMark, std::string& bytes);

// A glyph row as a converter writes it into a module: a row reading ">" and one character would
// be found as that character's marker, so it gets a blank after it.
std::string ModuleRowLine(std::string row);
