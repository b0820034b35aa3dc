// The box that tells the user a file could not be read or written, and why.
#pragma once
#include <string>

// what: a German sentence in UTF-8, such as "Datei konnte nicht gespeichert werden.".
// Waits for OK, Enter or Esc; entered and left with the pointer hidden.
void ErrorBox(const char* what, int dosError);
// The same box with a second line of its own (UTF-8) for faults that are no DOS error.
void ErrorBoxLines(const char* what, const char* why);
// The German text for a DOS error number, and the box's line with it.
const char* DosErrorText(int dosError);
std::string ErrorReason(int dosError);
// The same box with "OK" and "Abbruch", for a question whose answer can lose something:
// 1 for OK or Enter, 0 for Abbruch or Esc.
uint8_t WarningBox(const char* what, const char* why);
