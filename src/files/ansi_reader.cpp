// The decoder takes one byte at a time: line ends (CR, CR LF), the end byte 1Ah, ESC "["
// sequences, and characters placed row by row, a full row going on at the next. ReadAnsi
// feeds it a file in chunks and hands its rows to the picture when the file has ended. Rows
// are made as characters reach them, so memory follows the rows a file fills, never its bytes.
#include "files/ansi_reader.h"

#include <cstring>

#include "files/sauce.h"
#include "pc/dos.h"
#include "pc/signals.h"

namespace {
constexpr uint8_t Esc = 0x1B;
constexpr uint8_t Cr = 0x0D;
constexpr uint8_t Lf = 0x0A;
constexpr uint8_t EndOfFile = 0x1A;
constexpr uint8_t OpenBracket = '[';
constexpr uint8_t Semicolon = ';';
constexpr uint8_t ColourFinal = 'm';
constexpr uint8_t ForwardFinal = 'C';

constexpr uint32_t SeqValueMax = 99999;  // far above every value that means something
constexpr uint32_t Reset = 0;
constexpr uint32_t Bold = 1, Blink = 5;               // set an attribute
constexpr uint32_t NotBold = 22, NotBlink = 25;       // clear it
constexpr uint32_t ForeFirst = 30, ForeLast = 37;
constexpr uint32_t BackFirst = 40, BackLast = 47;
constexpr uint8_t StartFore = 7, StartBack = 0;
constexpr int FullRow = ShownCols;  // X when a character stands in column 79

constexpr uint32_t ChunkBytes = 16384;

uint8_t Chunk[ChunkBytes];  // the piece of the file being decoded
AnsiDecoder FileDecoder;    // ReadAnsi's picture until the file has ended
}  // namespace

void StartAnsi(AnsiDecoder& d) {
  PictureRows rows = std::move(d.Rows);
  rows.clear();
  d = AnsiDecoder{};
  d.Rows = std::move(rows);
  d.Fore = StartFore;
  d.Back = StartBack;
  d.State = AnsiState::Text;
}

const PictureRow& DecodedRow(const AnsiDecoder& d, int y) {
  return RowOrBlank(d.Rows, static_cast<size_t>(y));
}

int DecodedRows(const AnsiDecoder& d) { return d.Rows.empty() ? 1 : static_cast<int>(d.Rows.size()); }

// --- Placing ---

// Past the picture's last row the lines are still followed, for a character that would be lost.
static void NextRow(AnsiDecoder& d) {
  d.X = 0;
  if (d.Y < PictureMaxRows) d.Y++;
}

// What follows a full row goes on at column 0 of the next.
static void WrapFullRow(AnsiDecoder& d) {
  if (d.X != FullRow) return;
  NextRow(d);
  d.Wrapped = true;
}

static void PlaceChar(AnsiDecoder& d, uint8_t ch) {
  if (d.Done) return;
  WrapFullRow(d);
  if (d.Y >= PictureMaxRows) {
    if (ch != Space) {
      d.TooManyRows = true;
      d.Done = true;
    }
    return;
  }
  if (d.Y >= static_cast<int>(d.Rows.size())) d.Rows.resize(d.Y + 1, BlankRow());
  PictureRow& row = d.Rows[d.Y];
  row.Chars[d.X] = ch;
  row.Fores[d.X] = d.Fore;
  row.Backs[d.X] = d.Back;
  row.Attrs[d.X] = d.Attr;
  d.X++;
}

// The skipped cells keep what they hold. After a full row the cells skipped are the next
// row's, as in the scene's viewers.
static void CursorForward(AnsiDecoder& d, uint32_t n) {
  WrapFullRow(d);
  if (n == 0) n = 1;
  uint32_t x = d.X + n;
  d.X = x > ShownCols - 1 ? ShownCols - 1 : static_cast<int>(x);
}

// --- Sequences ---

static void ApplyColourParam(AnsiDecoder& d, uint32_t p) {
  if (p == Reset) {
    d.SeqFore = StartFore;
    d.SeqBack = StartBack;
    d.SeqAttr = NoAttrs;
  } else if (p == Bold) {
    d.SeqAttr |= AttrBold;
  } else if (p == Blink) {
    d.SeqAttr |= AttrBlink;
  } else if (p == NotBold) {
    d.SeqAttr &= static_cast<uint8_t>(~AttrBold);
  } else if (p == NotBlink) {
    d.SeqAttr &= static_cast<uint8_t>(~AttrBlink);
  } else if (p >= ForeFirst && p <= ForeLast) {
    d.SeqFore = static_cast<uint8_t>(p - ForeFirst);
  } else if (p >= BackFirst && p <= BackLast) {
    d.SeqBack = static_cast<uint8_t>(p - BackFirst);
  }
}

static void CompleteParam(AnsiDecoder& d) {
  if (!d.SeqHasFirst) {
    d.SeqFirst = d.SeqValue;
    d.SeqHasFirst = true;
  }
  ApplyColourParam(d, d.SeqValue);
  d.SeqValue = 0;
}

static void BeginSequence(AnsiDecoder& d) {
  d.State = AnsiState::Sequence;
  d.Sequences = true;
  d.SeqEmpty = true;
  d.SeqAfterSemi = false;
  d.SeqHasFirst = false;
  d.SeqValue = 0;
  d.SeqFirst = 0;
  d.SeqFore = d.Fore;
  d.SeqBack = d.Back;
  d.SeqAttr = d.Attr;
}

// An empty run is one parameter 0; a ";" that ends the run adds none.
static void FinishSequence(AnsiDecoder& d, uint8_t final) {
  if (d.SeqEmpty || !d.SeqAfterSemi) CompleteParam(d);
  if (final == ColourFinal) {
    d.Fore = d.SeqFore;
    d.Back = d.SeqBack;
    d.Attr = d.SeqAttr;
  } else if (final == ForwardFinal) {
    CursorForward(d, d.SeqFirst);
  }
  d.State = AnsiState::Text;
}

// One byte after ESC "[": a digit or ";" of the parameters, or the final byte.
static void ParseSequence(AnsiDecoder& d, uint8_t b) {
  if (b >= '0' && b <= '9') {
    uint32_t v = d.SeqValue * 10 + (b - '0');
    d.SeqValue = v > SeqValueMax ? SeqValueMax : v;
    d.SeqEmpty = false;
    d.SeqAfterSemi = false;
  } else if (b == Semicolon) {
    CompleteParam(d);
    d.SeqEmpty = false;
    d.SeqAfterSemi = true;
  } else {
    FinishSequence(d, b);
  }
}

// --- Lines ---

// At a line end an ESC waiting for "[" is a character; a sequence without its final byte is
// dropped, except that a line of just ESC "[" is two characters.
static void EndLine(AnsiDecoder& d) {
  if (d.State == AnsiState::Escape) PlaceChar(d, Esc);
  if (d.State == AnsiState::Sequence && d.LineBytes == 2) {
    PlaceChar(d, Esc);
    PlaceChar(d, OpenBracket);
  }
  d.State = AnsiState::Text;
  d.LineBytes = 0;
  if (d.Done) return;
  // A line that wrapped is the scene's: its viewers are on the next row once a row is full,
  // so a line end there leaves that row empty. A line of 80 cells is one row, as always.
  bool fullWrapped = d.Wrapped && d.X == FullRow;
  d.Wrapped = false;
  NextRow(d);
  if (fullWrapped) NextRow(d);
}

static void TextByte(AnsiDecoder& d, uint8_t b) {
  if (b == Esc) {
    d.State = AnsiState::Escape;
  } else {
    PlaceChar(d, b);
  }
}

static void EscapeByte(AnsiDecoder& d, uint8_t b) {
  if (b == OpenBracket) {
    BeginSequence(d);
    return;
  }
  d.State = AnsiState::Text;
  PlaceChar(d, Esc);
  if (!d.Done) TextByte(d, b);
}

static void FeedByte(AnsiDecoder& d, uint8_t b) {
  bool afterCr = d.AfterCr;
  d.AfterCr = false;
  if (b == EndOfFile) {
    EndLine(d);
    d.Done = true;
    return;
  }
  if (b == Cr) {
    EndLine(d);
    d.AfterCr = true;
    return;
  }
  if (b == Lf && afterCr) return;
  if (d.LineBytes < UINT32_MAX) d.LineBytes++;
  switch (d.State) {
    case AnsiState::Text: TextByte(d, b); break;
    case AnsiState::Escape: EscapeByte(d, b); break;
    case AnsiState::Sequence: ParseSequence(d, b); break;
  }
}

void FeedAnsi(AnsiDecoder& d, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n && !d.Done; i++) FeedByte(d, data[i]);
}

void EndAnsi(AnsiDecoder& d) {
  if (!d.Done) EndLine(d);
  d.Done = true;
}

void DecodeAnsi(AnsiDecoder& d, const uint8_t* data, size_t n) {
  StartAnsi(d);
  FeedAnsi(d, data, n);
  EndAnsi(d);
}

void DecodeAnsi(AnsiDecoder& d, const std::string& bytes) {
  DecodeAnsi(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void StoreAnsiPicture(AnsiDecoder& d) {
  ReplacePicture(std::move(d.Rows));
  d.Rows = PictureRows();
  ForeColor = d.Fore;
  BackColor = d.Back;
}

// --- Files ---

// Reads until the decoder is done or the picture's bytes have been read; a read error leaves
// the decoder unfinished.
static int FeedFile(AnsiDecoder& d, int handle, uint64_t pictureBytes) {
  uint64_t fed = 0;
  while (!d.Done && fed < pictureBytes) {
    if (fed >= PictureBytesMost) return pc::DosFileTooLarge;
    if (EndSignalled()) return pc::DosReadStopped;  // a piece takes well under a millisecond
    uint64_t left = pictureBytes - fed;
    uint32_t want = left < ChunkBytes ? static_cast<uint32_t>(left) : ChunkBytes;
    uint32_t got = 0;
    int error = pc::DosRead(handle, Chunk, want, got);
    if (error != pc::DosOk) return error;
    if (got == 0) break;
    FeedAnsi(d, Chunk, got);
    fed += got;
  }
  EndAnsi(d);
  return pc::DosOk;
}

// The file's last bytes, where a SAUCE record would be: the record, and how many bytes before
// it are the picture. Leaves the file position at the start.
static int ReadSauceTail(int handle, Sauce& s, uint64_t& pictureBytes) {
  uint64_t size = 0, at = 0;
  if (int e = pc::DosSeek(handle, 0, pc::SeekEnd, size)) return e;
  size_t n = SauceTailBytes(size);
  if (int e = pc::DosSeek(handle, static_cast<int64_t>(size - n), pc::SeekStart, at)) return e;
  std::string tail(n, '\0');
  uint32_t got = 0;
  if (int e = pc::DosRead(handle, tail.data(), static_cast<uint32_t>(n), got)) return e;
  tail.resize(got);
  ParseSauce(tail, size, s);
  pictureBytes = SaucePictureBytes(tail, size);
  return pc::DosSeek(handle, 0, pc::SeekStart, at);
}

int ReadAnsi(const std::string& dosName, bool* tooManyRows) {
  AnsiDecoder& d = FileDecoder;
  Sauce sauce;
  uint64_t pictureBytes = 0;
  int handle = -1;
  int error = pc::DosOpen(dosName, pc::OpenRead, handle);
  if (error != pc::DosOk) return error;
  StartAnsi(d);
  error = ReadSauceTail(handle, sauce, pictureBytes);
  if (error == pc::DosOk) error = FeedFile(d, handle, pictureBytes);
  int closeError = pc::DosClose(handle);
  if (error == pc::DosOk) error = closeError;
  if (error != pc::DosOk) return error;
  if (tooManyRows) *tooManyRows = d.TooManyRows;
  StoreAnsiPicture(d);
  PictureSauce = sauce;
  return pc::DosOk;
}

bool LastFileWasPlainText() { return !FileDecoder.Sequences; }
