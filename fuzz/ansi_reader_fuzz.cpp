// The ANSI decoder on arbitrary bytes: decoded whole, then again in pieces whose sizes come from
// the input, so a sequence or line end may be cut anywhere; both pictures must agree, every cell
// and colour must be in range, and the picture goes into the canvas planes as ReadAnsi stores it.
// Saved by the writer and read back, the picture must come back, unless it holds one of the
// bytes the file cannot carry as characters (CR, 1Ah, ESC); spaces past the written extent
// come back in 0 on 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"

namespace {

constexpr int MaxColour = 7;
constexpr int MaxPieceShift = 14;  // pieces of 1 byte up to 16 kB, spread evenly on a log scale

constexpr uint8_t Cr = 0x0D, EndOfFile = 0x1A, Esc = 0x1B;

AnsiDecoder Whole, Pieces, ReadBack;

uint64_t Fnv1a(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

uint64_t XorShift(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void FeedInPieces(const uint8_t* data, size_t size) {
  uint64_t rng = Fnv1a(data, size) | 1;
  StartAnsi(Pieces);
  size_t at = 0;
  while (at < size) {
    uint64_t r = XorShift(rng);
    size_t piece = 1 + (r >> 8) % (size_t{1} << (r % (MaxPieceShift + 1)));
    if (piece > size - at) piece = size - at;
    FeedAnsi(Pieces, data + at, piece);
    at += piece;
  }
  EndAnsi(Pieces);
}

void CheckInRange(const AnsiDecoder& d) {
  Check(d.Done);
  Check(d.Fore <= MaxColour && d.Back <= MaxColour);
  Check(d.X >= 0 && d.X <= ShownCols && d.Y >= 0 && d.Y <= ShownRows);
  for (int x = 0; x < CanvasCols; x++)
    for (int y = 0; y < CanvasRows; y++) {
      Check(d.Fores[x][y] <= MaxColour && d.Backs[x][y] <= MaxColour);
      if (x >= ShownCols || y >= ShownRows) Check(d.Chars[x][y] == Space && d.Fores[x][y] == 0);
    }
}

bool SamePicture(const AnsiDecoder& a, const AnsiDecoder& b) {
  return std::memcmp(a.Chars, b.Chars, sizeof a.Chars) == 0 &&
         std::memcmp(a.Fores, b.Fores, sizeof a.Fores) == 0 &&
         std::memcmp(a.Backs, b.Backs, sizeof a.Backs) == 0 && a.Fore == b.Fore && a.Back == b.Back;
}

bool CarriedByFile(const AnsiDecoder& d) {
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      uint8_t ch = d.Chars[x][y];
      if (ch == Cr || ch == EndOfFile || ch == Esc) return false;
    }
  return true;
}

void CheckReadBack(const AnsiDecoder& written) {
  DecodeAnsi(ReadBack, EncodeAnsi());
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      uint8_t ch = written.Chars[x][y], fore = ReadBack.Fores[x][y], back = ReadBack.Backs[x][y];
      Check(ReadBack.Chars[x][y] == ch);
      bool sameColours = fore == written.Fores[x][y] && back == written.Backs[x][y];
      Check(sameColours || (ch == Space && fore == 0 && back == 0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CanvasReset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeAnsi(Whole, data, size);
  CheckInRange(Whole);
  FeedInPieces(data, size);
  Check(SamePicture(Whole, Pieces));
  StoreAnsiPicture(Whole);
  for (int y = 0; y < CanvasRows; y++) Check(CharPlane[ShownCols][y] == Space);
  for (int x = 0; x < CanvasCols; x++) Check(CharPlane[x][ShownRows] == Space);
  if (CarriedByFile(Whole)) CheckReadBack(Whole);
  return 0;
}
