// The ANSI decoder on arbitrary bytes: decoded whole, then again in pieces whose sizes come from
// the input, so a sequence or line end may be cut anywhere; both pictures must agree with each
// other and with a plain reading of the file line by line done here, every cell and colour must
// be in range, and the picture goes into the picture store as ReadAnsi stores it. Saved by the
// writer and read back, the picture must come back, the cells holding a byte the file cannot
// carry as a character (CR, 1Ah, ESC) given a stand-in first; spaces past the written extent
// come back in 0 on 0. Bold and blink belong to a cell as its colours do. A SAUCE record at
// the end, where one is found, comes back after a save.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/sauce.h"

namespace {

constexpr int MaxColour = 7;
constexpr int MaxAttrs = AttrBold | AttrBlink;
constexpr int MaxPieceShift = 14;  // pieces of 1 byte up to 16 kB, spread evenly on a log scale

constexpr uint8_t Cr = 0x0D, Lf = 0x0A, EndOfFile = 0x1A, Esc = 0x1B;
constexpr uint8_t StandIn = 0xFE;  // a character the file carries, for those it cannot
constexpr uint64_t CountMax = 1000000;  // far past every count that means something

AnsiDecoder Whole, Pieces, ReadBack, Carried;

// --- The plain reading: lines first, then each line's characters and sequences ---

// The picture as the plain reading builds it.
struct Plain {
  PictureRows Rows;  // up to the last row a character reached
  uint8_t Fore = 7, Back = 0, Attr = NoAttrs;
  int X = 0, Y = 0;  // the next cell; X = ShownCols when the row is full
  bool Wrapped = false;  // the line has gone on past a full row
  bool Full = false;  // a character other than a space came past the picture's last row
} Model;

// Lines end at CR (with an LF right after it) and at 1Ah, which also ends the file; the
// physical end ends the last line.
std::vector<std::string> PlainLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == EndOfFile) return lines;
    if (data[i] == Cr) {
      if (i + 1 < size && data[i + 1] == Lf) i++;
      lines.emplace_back();
      continue;
    }
    lines.back() += static_cast<char>(data[i]);
  }
  return lines;
}

void NewRow() {
  Model.X = 0;
  if (Model.Y < PictureMaxRows) Model.Y++;
}

void PastFullRow() {
  if (Model.X != ShownCols) return;
  NewRow();
  Model.Wrapped = true;
}

// A character goes on at the start of the next row when its own is full; past the picture's
// last row a space is passed over and anything else ends the reading.
void Put(uint8_t ch) {
  if (Model.Full) return;
  PastFullRow();
  if (Model.Y == PictureMaxRows) {
    Model.Full = ch != Space;
    return;
  }
  if (Model.Y >= static_cast<int>(Model.Rows.size())) Model.Rows.resize(Model.Y + 1, BlankRow());
  PictureRow& r = Model.Rows[Model.Y];
  r.Chars[Model.X] = ch;
  r.Fores[Model.X] = Model.Fore;
  r.Backs[Model.X] = Model.Back;
  r.Attrs[Model.X] = Model.Attr;
  Model.X++;
}

// The numbers of a run of digits and semicolons: an empty one is 0, a last ";" adds none, an
// empty run is one 0.
std::vector<uint64_t> Params(const std::string& run) {
  std::vector<uint64_t> params(1, 0);
  for (size_t k = 0; k < run.size(); k++) {
    if (run[k] != ';') {
      params.back() = std::min<uint64_t>(params.back() * 10 + (run[k] - '0'), CountMax);
    } else if (k + 1 < run.size()) {
      params.push_back(0);
    }
  }
  return params;
}

void Apply(char final, const std::vector<uint64_t>& params) {
  if (final == 'm') {
    for (uint64_t p : params) {
      if (p == 0) Model.Fore = 7, Model.Back = 0, Model.Attr = NoAttrs;
      if (p == 1) Model.Attr |= AttrBold;
      if (p == 5) Model.Attr |= AttrBlink;
      if (p == 22) Model.Attr &= static_cast<uint8_t>(~AttrBold);
      if (p == 25) Model.Attr &= static_cast<uint8_t>(~AttrBlink);
      if (p >= 30 && p <= 37) Model.Fore = static_cast<uint8_t>(p - 30);
      if (p >= 40 && p <= 47) Model.Back = static_cast<uint8_t>(p - 40);
    }
  } else if (final == 'C') {
    // Forward by the first number (0 counts as 1), not past column 79, on the next row when
    // this one is full; the cells passed keep what they hold.
    PastFullRow();
    uint64_t n = params[0] == 0 ? 1 : params[0];
    Model.X = static_cast<int>(std::min<uint64_t>(Model.X + n, ShownCols - 1));
  }
}

void PlainLine(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && !Model.Full) {
    uint8_t b = static_cast<uint8_t>(line[i]);
    if (b != Esc || i + 1 == line.size() || line[i + 1] != '[') {
      Put(b);  // an ESC without "[" is a character, and what follows it is read on its own
      i++;
      continue;
    }
    size_t end = line.find_first_not_of("0123456789;", i + 2);
    if (end == std::string::npos) {
      // No final byte: dropped, but a line of just ESC "[" is two characters.
      if (line.size() == 2) Put(Esc), Put('[');
      return;
    }
    Apply(line[end], Params(line.substr(i + 2, end - i - 2)));
    i = end + 1;
  }
}

void ReadPlain(const uint8_t* data, size_t size) {
  Model = Plain();
  for (const std::string& line : PlainLines(data, size)) {
    if (Model.Full) break;
    PlainLine(line);
    if (Model.Full) break;
    // A line end right after a full row of a line that wrapped leaves the next row empty.
    bool emptyRow = Model.Wrapped && Model.X == ShownCols;
    Model.Wrapped = false;
    NewRow();
    if (emptyRow) NewRow();
  }
}

bool SameRows(const PictureRows& a, const PictureRows& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

bool SameAsPlain(const AnsiDecoder& d) {
  return SameRows(d.Rows, Model.Rows) && d.TooManyRows == Model.Full && d.Fore == Model.Fore &&
         d.Back == Model.Back && d.Attr == Model.Attr;
}

// --- The decoder's own checks ---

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
  Check(d.Fore <= MaxColour && d.Back <= MaxColour && d.Attr <= MaxAttrs);
  Check(d.X >= 0 && d.X <= ShownCols && d.Y >= 0 && d.Y <= PictureMaxRows);
  Check(d.Rows.size() <= PictureMaxRows);
  for (const PictureRow& r : d.Rows)
    for (int x = 0; x < ShownCols; x++)
      Check(r.Fores[x] <= MaxColour && r.Backs[x] <= MaxColour && r.Attrs[x] <= MaxAttrs);
}

bool SameDecoding(const AnsiDecoder& a, const AnsiDecoder& b) {
  return SameRows(a.Rows, b.Rows) && a.TooManyRows == b.TooManyRows && a.Fore == b.Fore && a.Back == b.Back &&
         a.Attr == b.Attr;
}

// The picture with a stand-in in every cell whose character the file cannot carry, then made
// the picture the writer saves.
void GiveStandIns(AnsiDecoder& d) {
  for (PictureRow& r : d.Rows)
    for (uint8_t& ch : r.Chars)
      if (ch == Cr || ch == EndOfFile || ch == Esc) ch = StandIn;
  ReplacePicture(d.Rows);
}

void CheckReadBack(const AnsiDecoder& written) {
  DecodeAnsi(ReadBack, EncodeAnsi());
  Check(!ReadBack.TooManyRows);
  int rows = std::max(DecodedRows(written), DecodedRows(ReadBack));
  for (int y = 0; y < rows; y++) {
    const PictureRow &was = DecodedRow(written, y), &back = DecodedRow(ReadBack, y);
    for (int x = 0; x < ShownCols; x++) {
      uint8_t ch = was.Chars[x], fore = back.Fores[x], bg = back.Backs[x], attrs = back.Attrs[x];
      Check(back.Chars[x] == ch);
      bool sameColours = fore == was.Fores[x] && bg == was.Backs[x] && attrs == was.Attrs[x];
      Check(sameColours || (ch == Space && fore == 0 && bg == 0 && attrs == NoAttrs));
    }
  }
}

// A SAUCE record at the file's end is taken only where its parts fit the file; written back
// behind the picture it is found again, the same but for its date and what it says of the file.
SauceFields Fields;
void CheckSauce(const uint8_t* data, size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  Sauce s;
  if (ParseSauce(file.substr(size - SauceTailBytes(size)), size, s) != SauceFound::Valid) return;
  ReadSauceFields(s, Fields);
  Check(s.Record.size() == SauceRecordBytes && s.Record.compare(0, 7, "SAUCE00") == 0);
  Check(s.Comments.size() == (Fields.Comments ? SauceCommentHeader + Fields.Comments * SauceCommentBytes : 0));
  Check(Fields.FileSize <= size - SauceRecordBytes - s.Comments.size());
  std::string picture = EncodeAnsi();
  std::string saved = WithSauce(picture, s, WrittenRows());
  Sauce again;
  std::string tail = saved.substr(saved.size() - SauceTailBytes(saved.size()));
  Check(ParseSauce(tail, saved.size(), again) == SauceFound::Valid);
  Check(SaucePictureBytes(tail, saved.size()) == picture.size() + 1);  // and the 1Ah
  Check(again.Comments == s.Comments);
  constexpr size_t DateAt = 82, CommentsAt = 104;  // the date and what the file is are new
  Check(again.Record.compare(0, DateAt, s.Record, 0, DateAt) == 0);
  Check(again.Record[CommentsAt] == s.Record[CommentsAt]);
  ReadSauceFields(again, Fields);
  Check(Fields.DataType == 1 && Fields.FileType == 1);
  Check(Fields.TInfo[0] == ShownCols && Fields.TInfo[1] == WrittenRows());
  Check(Fields.FileSize == saved.size() - 1 - s.Comments.size() - SauceRecordBytes);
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
  Check(SameDecoding(Whole, Pieces));
  ReadPlain(data, size);
  Check(SameAsPlain(Whole));
  Carried = Whole;
  StoreAnsiPicture(Whole);
  for (int y = 0; y < CanvasRows; y++) Check(CharPlane[ShownCols][y] == Space);
  for (int x = 0; x < CanvasCols; x++) Check(CharPlane[x][ShownRows] == Space);
  GiveStandIns(Carried);
  CheckReadBack(Carried);
  CheckSauce(data, size);
  return 0;
}
