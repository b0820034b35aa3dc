// The picture as an ANSI screen or as plain text: rows 0 up to the last non-blank one, each up to
// the first blank after its last character, lines ended by CR LF. Encoding is pure; the Write
// functions hand the bytes to DOS's safe save and return its error number.
#pragma once
#include <string>

// True when rows r.. of the picture hold only spaces (also when r is past its last row).
bool RowsBlankFrom(int r);

// Colour codes where the colours change (foreground first), the characters as they are, a
// closing reset line. A row is written whole however many codes it needs.
std::string EncodeAnsi();
// The same rows without codes and without the closing line.
std::string EncodePlainText();
// True when the plain text, read back, is the picture again: the same characters and colours
// in every cell (a blank's foreground aside, which shows nothing).
bool PlainTextKeepsPicture();

// Create or replace the file at a DOS path; 0 or the DOS error number. The ANSI screen carries
// the picture's SAUCE record, when it came with one.
int WriteAnsi(const std::string& dosName);
int WritePlainText(const std::string& dosName);
