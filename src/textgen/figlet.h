// FIGlet fonts turned into font modules for the text generator.
#pragma once
#include <string>

// Reads a FIGlet font (host path) and writes a font module (host path); false with a one-line
// message when the font is malformed or a file cannot be read or written.
bool ConvertFigletFile(const std::string& flfPath, const std::string& chrPath, std::string& error);
