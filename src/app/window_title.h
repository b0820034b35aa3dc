// The window's title: the picture's file name once it has one, marked while the picture holds
// changes no save has put on disk.
#pragma once
#include <string>

// "ansimal", "ansimal – BILD.ANS", "ansimal – BILD.ANS *" (UTF-8); a picture taller than the
// screen adds the rows shown, counted from 0 as the status counts: "... – Zeilen 30–59".
std::string WindowTitle();
// Gives the host the title when it differs from the one it has; the main loop calls it once a
// pass, so every command's outcome shows.
void UpdateWindowTitle();
void WindowTitleReset();
