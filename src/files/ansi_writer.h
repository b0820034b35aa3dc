// The picture as an ANSI screen or as plain text: rows 0 up to the last one that shows
// something, each up to the first blank after its last character or coloured blank, lines ended
// by CR LF. Encoding is pure; the Write functions hand the bytes to DOS's safe save and return
// its error number.
#pragma once
#include <string>

// True when rows r.. of the picture hold only spaces on black, none blinking (also when r is
// past its last row).
bool RowsBlankFrom(int r);
// The rows both writers write: 0 up to the last non-blank row, and always row 0.
int WrittenRows();

// Colour codes where the colours change (foreground first), bold and blink codes where they
// start and a reset where one ends, the characters as they are, a closing reset line. A row is
// written whole however many codes it needs.
std::string EncodeAnsi();
// The same rows without codes and without the closing line.
std::string EncodePlainText();
// True when the bytes of a written file, read back, are the picture again: the same characters,
// colours and attributes in every cell (a blank's foreground and bold aside, which show nothing).
bool ReadsBackAsPicture(const std::string& bytes);
// Characters no file of either kind holds as characters, for any reader: 1Ah ends the file,
// 0Dh and 0Ah end a row, 1Bh starts a sequence. Those the picture holds, each once, in that
// order; "" when it holds none.
std::string UnstorableChars();

// Create or replace the file at a DOS path; 0 or the DOS error number. The ANSI screen carries
// the picture's SAUCE record, when it came with one.
int WriteAnsi(const std::string& dosName);
int WritePlainText(const std::string& dosName);
