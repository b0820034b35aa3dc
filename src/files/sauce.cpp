// The record is kept as the bytes it was read as, so that everything this program does not
// know (the file type, the font name, the flags) goes back out unchanged; only the date and
// the picture's size are written anew.
#include "files/sauce.h"

#include <ctime>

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
constexpr size_t RowsAt = TInfoAt + 2;  // TInfo2 of a character picture: its lines
constexpr uint8_t CharacterData = 1;
constexpr uint8_t IceFlag = 0x01;        // TFlags bit 0: no blinking, bright backgrounds
}  // namespace

Sauce PictureSauce;

void SauceReset() { PictureSauce = Sauce{}; }

size_t SauceTailBytes(uint64_t fileSize) {
  return fileSize < SauceMaxTail ? static_cast<size_t>(fileSize) : SauceMaxTail;
}

static uint32_t Little(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

static void PutLittle(std::string& s, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; i++) s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

SauceFound ParseSauce(const std::string& tail, uint64_t fileSize, Sauce& out) {
  out = Sauce{};
  if (tail.size() < SauceRecordBytes || tail.size() != SauceTailBytes(fileSize))
    return SauceFound::None;
  std::string record = tail.substr(tail.size() - SauceRecordBytes);
  if (record.compare(0, 7, SauceId) != 0) return SauceFound::None;
  size_t comments = static_cast<uint8_t>(record[CommentsAt]);
  size_t block = comments ? SauceCommentHeader + comments * SauceCommentBytes : 0;
  if (SauceRecordBytes + block > tail.size()) return SauceFound::Damaged;
  size_t blockAt = tail.size() - SauceRecordBytes - block;
  if (comments && tail.compare(blockAt, SauceCommentHeader, CommentId) != 0) return SauceFound::Damaged;
  uint64_t before = fileSize - SauceRecordBytes - block;  // the picture, and the 1Ah if any
  if (Little(record, FileSizeAt, 4) > before) return SauceFound::Damaged;
  out.Present = true;
  out.Comments = tail.substr(blockAt, block);
  out.Record = record;
  return SauceFound::Valid;
}

std::string SauceToday() {
  time_t now = time(nullptr);
  struct tm local;
  char date[DateBytes + 1] = "00000000";
  if (localtime_r(&now, &local)) strftime(date, sizeof date, "%Y%m%d", &local);
  return date;
}

std::string WithSauce(const std::string& picture, const Sauce& s, uint16_t rows) {
  if (!s.Present) return picture;
  std::string record = s.Record;
  record.replace(DateAt, DateBytes, SauceToday());
  PutLittle(record, FileSizeAt, static_cast<uint32_t>(picture.size()));
  if (static_cast<uint8_t>(record[DataTypeAt]) == CharacterData) PutLittle(record, RowsAt, rows, 2);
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
