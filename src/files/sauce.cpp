// The record is kept as the bytes it was read as, so that everything this program does not
// know (title, author, comments, the font name and flags of a character screen) goes back out
// unchanged; what describes the saved file (date, size, kind, columns and rows) is written anew.
#include "files/sauce.h"

#include <ctime>

#include "canvas/canvas.h"
#include "pc/cp437.h"

namespace {
constexpr const char* SauceId = "SAUCE00";
constexpr const char* CommentId = "COMNT";
constexpr char EndOfFile = 0x1A;

// Offsets of the fields in the record.
constexpr size_t TitleAt = 7, TitleBytes = 35;
constexpr size_t AuthorAt = 42, AuthorBytes = 20;
constexpr size_t GroupAt = 62, GroupBytes = 20;
constexpr size_t DateAt = 82, DateBytes = 8;
constexpr size_t FileSizeAt = 90;
constexpr size_t DataTypeAt = 94, FileTypeAt = 95, TInfoAt = 96;
constexpr size_t CommentsAt = 104, TFlagsAt = 105;
constexpr size_t TInfoSAt = 106, TInfoSBytes = 22;
constexpr size_t TInfoCount = 4;

// The kind this program writes: character data, an ANSI screen. The flags and the font name
// mean the same for the plain and animated character screens, so theirs are kept.
constexpr uint8_t CharacterData = 1;
constexpr uint8_t AsciiFile = 0, AnsiFile = 1, AnsiMationFile = 2;
constexpr uint8_t IceFlag = 0x01;  // TFlags bit 0: no blinking, bright backgrounds
}  // namespace

Sauce PictureSauce;

void SauceReset() { PictureSauce = Sauce{}; }

// A file shorter than 128 + 5 + 255 * 64 = 16453 bytes is wanted whole.
size_t SauceTailBytes(uint64_t fileSize) {
  return fileSize < SauceMaxTail ? static_cast<size_t>(fileSize) : SauceMaxTail;
}

// Goes from the highest byte down, so 34h 12h gives 1234h. The cast keeps a byte of 80h or more
// from being sign-extended over the others.
static uint32_t Little(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

static void PutLittle(std::string& s, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; i++) s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// A record is known by its signature in the file's last 128 bytes, whatever precedes it.
static bool EndsInRecord(const std::string& tail, uint64_t fileSize) {
  return tail.size() >= SauceRecordBytes && tail.size() == SauceTailBytes(fileSize) &&
         tail.compare(tail.size() - SauceRecordBytes, 7, SauceId) == 0;
}

// The size of a comment block of the given number of lines; none for none.
static size_t CountedBlockBytes(size_t comments) {
  return comments ? SauceCommentHeader + comments * SauceCommentBytes : 0;
}

// The comment block's bytes before the record, 0 when the record counts none or its block is
// not where the count says.
static size_t CommentBlockBytes(const std::string& tail) {
  size_t comments = static_cast<uint8_t>(tail[tail.size() - SauceRecordBytes + CommentsAt]);
  size_t block = CountedBlockBytes(comments);
  if (SauceRecordBytes + block > tail.size()) return 0;
  return tail.compare(tail.size() - SauceRecordBytes - block, SauceCommentHeader, CommentId) == 0 ? block : 0;
}

uint64_t SaucePictureBytes(const std::string& tail, uint64_t fileSize) {
  if (!EndsInRecord(tail, fileSize)) return fileSize;
  return fileSize - SauceRecordBytes - CommentBlockBytes(tail);
}

SauceFound ParseSauce(const std::string& tail, uint64_t fileSize, Sauce& out) {
  out = Sauce{};
  if (!EndsInRecord(tail, fileSize)) return SauceFound::None;
  std::string record = tail.substr(tail.size() - SauceRecordBytes);
  size_t block = CommentBlockBytes(tail);
  if (record[CommentsAt] != 0 && block == 0) return SauceFound::Damaged;
  uint64_t before = fileSize - SauceRecordBytes - block;  // the picture, and the 1Ah if any
  if (Little(record, FileSizeAt, 4) > before) return SauceFound::Damaged;
  out.Present = true;
  out.Comments = tail.substr(tail.size() - SauceRecordBytes - block, block);
  out.Record = record;
  return SauceFound::Valid;
}

bool SauceWhole(const Sauce& s) {
  if (s.Record.size() != SauceRecordBytes || s.Record.compare(0, 7, SauceId) != 0) return false;
  size_t comments = static_cast<uint8_t>(s.Record[CommentsAt]);
  return s.Comments.size() == CountedBlockBytes(comments) &&
         (comments == 0 || s.Comments.compare(0, SauceCommentHeader, CommentId) == 0);
}

std::string SauceToday() {
  time_t now = time(nullptr);
  struct tm local;
  // Eight digits and the closing NUL; the zeros stay when the local time cannot be had.
  char date[DateBytes + 1] = "00000000";
  if (localtime_r(&now, &local)) strftime(date, sizeof date, "%Y%m%d", &local);
  return date;
}

// What the record says of the file: an ANSI screen of 80 columns and the rows written. A
// record that came with another kind of file had flags and a font name that mean something
// else there, so those are cleared.
static void DescribeAnsiScreen(std::string& record, int rows) {
  uint8_t dataType = static_cast<uint8_t>(record[DataTypeAt]);
  uint8_t fileType = static_cast<uint8_t>(record[FileTypeAt]);
  bool sameFlags = dataType == CharacterData &&
                   (fileType == AsciiFile || fileType == AnsiFile || fileType == AnsiMationFile);
  record[DataTypeAt] = static_cast<char>(CharacterData);
  record[FileTypeAt] = static_cast<char>(AnsiFile);
  uint32_t tinfo[TInfoCount] = {static_cast<uint32_t>(ShownCols), static_cast<uint32_t>(rows), 0, 0};
  for (size_t i = 0; i < TInfoCount; i++) PutLittle(record, TInfoAt + 2 * i, tinfo[i], 2);
  if (!sameFlags) {
    record[TFlagsAt] = 0;
    record.replace(TInfoSAt, TInfoSBytes, TInfoSBytes, '\0');
  }
}

std::string WithSauce(const std::string& picture, const Sauce& s, int rows) {
  if (!s.Present) return picture;
  std::string record = s.Record;
  record.replace(DateAt, DateBytes, SauceToday());
  PutLittle(record, FileSizeAt, static_cast<uint32_t>(picture.size()));
  DescribeAnsiScreen(record, rows);
  return picture + EndOfFile + s.Comments + record;
}

bool SauceIceColours(const Sauce& s) {
  return s.Present && (static_cast<uint8_t>(s.Record[TFlagsAt]) & IceFlag) != 0;
}

// A text field without the blanks and NULs that pad it, in UTF-8.
static std::string Text(const std::string& s, size_t at, size_t bytes) {
  std::string t = s.substr(at, bytes);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  return pc::Cp437ToUtf8(t);
}

// Needs a Sauce with its record: on an empty Record the first substr throws std::out_of_range.
void ReadSauceFields(const Sauce& s, SauceFields& f) {
  const std::string& r = s.Record;
  f.Title = Text(r, TitleAt, TitleBytes);
  f.Author = Text(r, AuthorAt, AuthorBytes);
  f.Group = Text(r, GroupAt, GroupBytes);
  f.Date = r.substr(DateAt, DateBytes);
  f.FileSize = Little(r, FileSizeAt, 4);
  f.DataType = static_cast<uint8_t>(r[DataTypeAt]);
  f.FileType = static_cast<uint8_t>(r[FileTypeAt]);
  for (int i = 0; i < 4; i++) f.TInfo[i] = static_cast<uint16_t>(Little(r, TInfoAt + 2 * i, 2));
  f.Comments = static_cast<uint8_t>(r[CommentsAt]);
  f.TFlags = static_cast<uint8_t>(r[TFlagsAt]);
  f.TInfoS = Text(r, TInfoSAt, TInfoSBytes);
  for (int i = 0; i < f.Comments; i++)
    f.CommentLines[i] = Text(s.Comments, SauceCommentHeader + i * SauceCommentBytes, SauceCommentBytes);
}
