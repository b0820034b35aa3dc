// The shipped font modules, reachable in one click: drive D: is their folder.
#pragma once
#include <string>

constexpr char FontDrive = 'D';

// The folder of the font modules: next to an installed editor, else where the build found them.
std::string FontFolder();
// PREFIX/share/ansimal/fonts for an editor at PREFIX/bin/NAME, when that folder exists; else "".
std::string InstalledFontFolder(const std::string& exePath);
void MapFontDrive();
