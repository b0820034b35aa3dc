// The canvas as an ANSI screen or as plain text: rows 0 up to the last non-blank one, each up to
// the first blank after its last character, lines ended by CR LF. Encoding is pure; the Write
// functions hand the bytes to DOS's safe save and return its error number.
#pragma once
#include <string>

#include "files/sauce.h"

// True when r is past row 29 or rows r..29 hold only spaces in columns 0..79.
bool RowsBlankFrom(int r);

// Colour codes where the colours change (foreground first), bold and blink codes where they
// start and a reset where one ends, the characters as they are, a closing reset line. A row is written whole however many codes it needs.
std::string EncodeAnsi();
// The ANSI screen with the SAUCE record, when there is one, telling the rows written.
std::string EncodeAnsiFile(const Sauce& s);
// The same rows without codes and without the closing line.
std::string EncodePlainText();
// True when the plain text, read back, is the picture again: the same characters, colours and
// attributes in every cell (a blank's foreground and bold aside, which show nothing).
bool PlainTextKeepsPicture();

// Create or replace the file at a DOS path; 0 or the DOS error number. The ANSI screen carries
// the picture's SAUCE record, when it came with one.
int WriteAnsi(const std::string& dosName);
int WritePlainText(const std::string& dosName);
