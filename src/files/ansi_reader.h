// ANSI screens read into the picture: bytes go through a decoder that keeps its own rows, so
// a file is read as a stream in pieces of any size, and the picture changes only once the whole
// file has been read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "canvas/picture.h"

enum class AnsiState : uint8_t {
  Text,      // between sequences
  Escape,    // after an ESC, waiting for "["
  Sequence,  // after ESC "[", in the parameters
};

struct AnsiDecoder {
  // The rows read so far, up to the last one a character reached; the rows after them are
  // blank, as after Open's clear.
  PictureRows Rows;
  uint8_t Fore, Back;  // running colours, 7 on 0 at the start
  uint8_t Attr;        // running bold and blink (AttrBold, AttrBlink), none at the start

  int X, Y;             // next cell; X = 80 is a full row, Y = PictureMaxRows is past the picture
  bool Done;            // 1Ah or the end was reached, or a character past the picture's last row
  bool TooManyRows;     // a character other than a space stood past the picture's last row
  bool AfterCr;         // the last byte was a CR, so an LF now belongs to the line end
  bool Wrapped;         // the current line has gone on past a full row
  uint32_t LineBytes;   // bytes of the current line so far (saturating)
  AnsiState State;
  bool Sequences;       // an ESC "[" began a sequence: the file is an ANSI screen, not plain text

  // The sequence being parsed. Its colour parameters are applied to a copy of the running
  // colours as they complete, and the copy is kept only if the final byte is "m", so any
  // number of parameters takes no room.
  bool SeqEmpty;        // no parameter byte yet
  bool SeqAfterSemi;    // the last parameter byte was ";"
  bool SeqHasFirst;     // the first parameter is complete
  uint32_t SeqValue;    // the parameter being read; a long number saturates
  uint32_t SeqFirst;    // the first parameter (the count of a cursor-forward)
  uint8_t SeqFore, SeqBack, SeqAttr;
};

// The most picture bytes read before the picture must have ended: a picture of 9,999 rows of
// 80 cells, each cell with 40 bytes of sequences and its character (this editor's writer
// needs 11 at most, other editors' about 20 with bold and blink), and a line end a row. A
// file that has not ended its picture by then is no picture the editor can keep: sequences
// without end would otherwise be read for as long as the file lasts.
constexpr uint64_t PictureBytesMost = 32ull << 20;
constexpr uint64_t CellBytesMost = 40;
static_assert(PictureBytesMost >= static_cast<uint64_t>(PictureMaxRows) * (ShownCols * CellBytesMost + 2),
              "the bound holds the tallest picture at its widest");

void StartAnsi(AnsiDecoder& d);
void FeedAnsi(AnsiDecoder& d, const uint8_t* data, size_t n);
// The physical end of the file: the last line ends, an unfinished sequence is dropped.
void EndAnsi(AnsiDecoder& d);
// A whole file in memory: start, feed, end.
void DecodeAnsi(AnsiDecoder& d, const uint8_t* data, size_t n);
void DecodeAnsi(AnsiDecoder& d, const std::string& bytes);

// Row y as read: a blank row where no character reached.
const PictureRow& DecodedRow(const AnsiDecoder& d, int y);
// Rows read, 1 at least (an empty file is one blank row).
int DecodedRows(const AnsiDecoder& d);

// The rows read become the picture (Rows is left empty), the running colours ForeColor and
// BackColor.
void StoreAnsiPicture(AnsiDecoder& d);

// Reads the file at a DOS path; 0 or the DOS error number. The picture is replaced only when
// the whole file was read; on an error it keeps every cell. The file's SAUCE record, or none,
// becomes the picture's (PictureSauce) with it. A file whose picture has not ended after 32 MiB
// is DosFileTooLarge; an end signal stops the read with DosReadStopped. A file with more rows
// than a picture holds gives its first PictureMaxRows and sets *tooManyRows (when given).
int ReadAnsi(const std::string& dosName, bool* tooManyRows = nullptr);
// The last file ReadAnsi read whole held no escape sequence: a plain-text screen.
bool LastFileWasPlainText();
