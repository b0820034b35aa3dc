// TheDraw font files for the converter: a listing of the fonts a file holds, and one of its fonts
// written as a font module (.chr) for the text generator. Paths are host paths.
#pragma once
#include <string>

#include "textgen/tdf_font.h"

// Reads the file at hostPath into file; false with a one-line reason.
bool ReadTdfHostFile(const std::string& hostPath, TdfFile& file, std::string& error);

// One line a font, numbered from 1: name, kind, spacing and the letters it holds.
std::string TdfListing(const TdfFile& file);

// Font number `font` (from 1) of the file as font module text: each letter's glyph with its
// width and lines, outline letters in `style`. Colour fonts give their characters only, and a
// place a glyph leaves untouched becomes a blank, which a font module cannot leave out.
std::string TdfFontModule(const TdfFile& file, int font, int style);

// The converter's job: font `font` of tdfPath written to chrPath; false with a one-line reason.
bool ConvertTdfFile(const std::string& tdfPath, int font, int style, const std::string& chrPath, std::string& error);
