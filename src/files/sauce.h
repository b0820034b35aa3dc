// SAUCE, the record that art tools put at the end of a picture file (title, author, group,
// date, kind of file, a comment block): found at the end of a file's bytes, kept with the
// picture it came with, and written back behind the picture describing the file it is in.
#pragma once
#include <cstdint>
#include <string>

constexpr size_t SauceRecordBytes = 128;
constexpr size_t SauceCommentBytes = 64;   // one comment line
constexpr size_t SauceCommentHeader = 5;   // "COMNT" before the lines
constexpr size_t SauceMaxComments = 255;
// The most of a file's end that can belong to SAUCE: the record and the largest comment block.
constexpr size_t SauceMaxTail = SauceRecordBytes + SauceCommentHeader + SauceMaxComments * SauceCommentBytes;

struct Sauce {
  bool Present = false;
  std::string Comments;  // the comment block as read, "COMNT" and its lines; empty when none
  std::string Record;    // the 128 bytes from "SAUCE00", as read
};

enum class SauceFound { None, Valid, Damaged };

extern Sauce PictureSauce;  // the record of the picture being edited, if it came with one

void SauceReset();
// How many of a file's last bytes ParseSauce needs.
size_t SauceTailBytes(uint64_t fileSize);
// tail: the file's last SauceTailBytes(fileSize) bytes. A record whose comment block is not
// where its count says, or whose picture size is more than the file holds, is damaged and
// left out: out stays without a record then.
SauceFound ParseSauce(const std::string& tail, uint64_t fileSize, Sauce& out);
// How many of the file's first bytes are the picture: all of them, or those before a record
// (signature "SAUCE00" in the last 128 bytes, damaged or not) and its comment block, if that is
// where the record's count puts it. The 1Ah before the record, if any, is among them.
uint64_t SaucePictureBytes(const std::string& tail, uint64_t fileSize);
// A record of 128 bytes with its signature, and a comment block of the size its count says.
bool SauceWhole(const Sauce& s);
// The picture bytes followed by the end-of-file byte 1Ah, the comment block and the record
// with today's date, the picture's size and what the file is: an ANSI screen of 80 columns
// and the given rows. The picture bytes alone when there is no record.
std::string WithSauce(const std::string& picture, const Sauce& s, int rows);
// The record's iCE flag: blink stands for a bright background.
bool SauceIceColours(const Sauce& s);
// Today in the record's form, "CCYYMMDD", local time.
std::string SauceToday();

// The record's fields, for showing.
struct SauceFields {
  std::string Title, Author, Group;  // UTF-8, trailing blanks and NULs left out
  std::string Date;                  // "CCYYMMDD" as stored
  uint32_t FileSize;
  uint8_t DataType, FileType;
  uint16_t TInfo[4];
  uint8_t Comments, TFlags;
  std::string TInfoS;                // UTF-8, as the text fields
  std::string CommentLines[SauceMaxComments];  // UTF-8, as the text fields
};
void ReadSauceFields(const Sauce& s, SauceFields& f);
