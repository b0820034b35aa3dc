// SAUCE records kept through a read and a save, byte for byte: with and without a record, with
// a comment block, and damaged ones that must be left out; the converter keeps them too and
// shows their fields.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/sauce.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"
#include "support/host_files.h"
#include "support/picture_files.h"

namespace {
// A picture as the writer writes it, so that a save without a record gives the same bytes.
const std::string Picture = "\x1B[37m\x1B[40mHi\x1B[30m \r\n\x1B[0m\r\n";
// One longer than a comment block of one line, which a record could take for its own.
const std::string LongPicture = "\x1B[37m\x1B[40m" + std::string(75, 'x') + "\x1B[30m \r\n\x1B[0m\r\n";

std::string Field(const std::string& text, size_t bytes) {
  std::string f = text;
  f.resize(bytes, ' ');
  return f;
}

std::string Little32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// What a record says of its file: data type, file type, TInfo1 (columns) and TInfo2 (rows).
struct Kind {
  uint8_t data, file;
  uint16_t cols, rows;
};
constexpr Kind AnsiScreen{1, 1, 80, 2};  // as art tools write it for an 80x2 screen
constexpr Kind Saved{1, 1, 80, 1};       // what the save of Picture holds: one row

std::string Record(const std::string& date, uint32_t fileSize, uint8_t comments, Kind kind = AnsiScreen,
                   const std::string& font = "IBM VGA", char flags = '\x01' /* iCE colours */) {
  std::string r = "SAUCE00" + Field("Sonnenaufgang", 35) + Field("Anna", 20) +
                  Field("Gruppe \x84", 20) + date + Little32(fileSize);
  r += static_cast<char>(kind.data);
  r += static_cast<char>(kind.file);
  r += std::string{static_cast<char>(kind.cols & 0xFF), static_cast<char>(kind.cols >> 8),
                   static_cast<char>(kind.rows & 0xFF), static_cast<char>(kind.rows >> 8)};
  r += std::string(4, '\0');
  r += static_cast<char>(comments);
  r += flags;
  r += font;
  r.resize(SauceRecordBytes, '\0');
  return r;
}

std::string Comments(int lines) {
  std::string c = "COMNT";
  for (int i = 0; i < lines; i++) c += Field("Zeile " + std::to_string(i + 1), SauceCommentBytes);
  return c;
}

const std::string Eof = "\x1A";

struct SauceFiles : PictureFiles {};
}  // namespace

TEST_F(SauceFiles, ASaveWritesTheRecordBackWithTodaysDateAndTheNewSize) {
  const uint32_t size = static_cast<uint32_t>(Picture.size());
  struct Case {
    const char* what;
    std::string file;      // as opened
    std::string expected;  // as saved; "today" stands in the record's date
  };
  const Case cases[] = {
      {"no record", Picture, Picture},
      {"a record", Picture + Eof + Record("19950901", 20, 0),
       Picture + Eof + Record("today...", size, 0, Saved)},
      {"two comment lines", Picture + Eof + Comments(2) + Record("19950901", 20, 2),
       Picture + Eof + Comments(2) + Record("today...", size, 2, Saved)},
      {"a record of 160 columns and 50 rows", Picture + Eof + Record("19950901", 20, 0, {1, 1, 160, 50}),
       Picture + Eof + Record("today...", size, 0, Saved)},
      {"a record of a plain text screen", Picture + Eof + Record("19950901", 20, 0, {1, 0, 80, 2}),
       Picture + Eof + Record("today...", size, 0, Saved)},
      {"a record of a bitmap, whose flags and font name mean something else",
       Picture + Eof + Record("19950901", 20, 0, {2, 3, 640, 480}),
       Picture + Eof + Record("today...", size, 0, Saved, "", '\0')},
      {"a record without the end byte before it", Picture + Record("19950901", 20, 0),
       Picture + Eof + Record("today...", size, 0, Saved)},
      {"a file that is only a record", Record("19950901", 0, 0, {1, 1, 80, 0}),
       EncodeAnsi() + Eof + Record("today...", static_cast<uint32_t>(EncodeAnsi().size()), 0, Saved)},
      {"only a comment block and a record", Comments(1) + Record("19950901", 0, 1),
       EncodeAnsi() + Eof + Comments(1) +
           Record("today...", static_cast<uint32_t>(EncodeAnsi().size()), 1, Saved)},
      {"a comment count with no block", Picture + Eof + Record("19950901", 20, 3), Picture},
      {"a comment count with picture bytes where its block would be",
       LongPicture + Eof + Record("19950901", 20, 1), LongPicture},
      {"a size past the file", Picture + Eof + Record("19950901", 1000, 0), Picture},
      {"a size of all that lies before the record, its end byte too", Picture + Eof + Record("19950901", size + 1, 0),
       Picture + Eof + Record("today...", size, 0, Saved)},
      {"a size one byte more than lies before the record", Picture + Eof + Record("19950901", size + 2, 0), Picture},
  };
  for (const Case& c : cases) {
    SauceReset();
    std::string saved = OpenAndSave(c.file);
    std::string expected = c.expected;
    size_t date = expected.find("today...");
    if (date != std::string::npos) expected.replace(date, 8, SauceToday());
    EXPECT_EQ(saved, expected) << c.what;
  }
  // A damaged record or a cut one leaves nothing behind; a damaged one is no picture text
  // either, with or without the end byte before it.
  for (const std::string& file : {Eof + Record("19950901", 0, 200), Record("19950901", 0, 200),
                                  Picture + Eof + Record("19950901", 20, 0).substr(0, 100)}) {
    SauceReset();
    std::string saved = OpenAndSave(file);
    EXPECT_EQ(saved.find("SAUCE00"), std::string::npos);
    EXPECT_EQ(saved.find('\x1A'), std::string::npos);
  }
}

TEST_F(SauceFiles, ARecordStaysWithItsPictureOnly) {
  OpenAndSave(Picture + Eof + Record("19950901", 20, 0));
  ASSERT_EQ(WritePlainText(OnC(dir + "/out.txt")), pc::DosOk);
  EXPECT_EQ(ReadHost(dir + "/out.txt"), "Hi \r\n") << "plain text carries no record";
  EXPECT_EQ(OpenAndSave(Picture), Picture) << "the next file has none";
  SauceReset();  // what New does
  ASSERT_EQ(WriteAnsi(OnC(dir + "/new.ans")), pc::DosOk);
  EXPECT_EQ(ReadHost(dir + "/new.ans"), EncodeAnsi());
}

TEST_F(SauceFiles, AFailedReadKeepsThePicturesRecord) {
  OpenAndSave(Picture + Eof + Record("19950901", 20, 0));
  EXPECT_NE(ReadAnsi(OnC(dir + "/fehlt.ans")), pc::DosOk);
  EXPECT_TRUE(PictureSauce.Present);
}

TEST(Sauce, FieldsAreReadFromTheRecord) {
  Sauce s;
  std::string file = Picture + Eof + Comments(2) + Record("19950901", 20, 2);
  ASSERT_EQ(ParseSauce(file.substr(file.size() - SauceTailBytes(file.size())), file.size(), s),
            SauceFound::Valid);
  SauceFields f;
  ReadSauceFields(s, f);
  EXPECT_EQ(f.Title, "Sonnenaufgang");
  EXPECT_EQ(f.Author, "Anna");
  EXPECT_EQ(f.Group, "Gruppe \u00E4");
  EXPECT_EQ(f.Date, "19950901");
  EXPECT_EQ(f.FileSize, 20u);
  EXPECT_EQ(f.TInfo[0], 80);
  EXPECT_EQ(f.TInfo[1], 2);
  EXPECT_EQ(f.Comments, 2);
  EXPECT_EQ(f.TFlags, 1);
  EXPECT_EQ(f.TInfoS, "IBM VGA");
  EXPECT_EQ(f.CommentLines[1], "Zeile 2");
}

// --- The converter ---

namespace {
struct ToolOutput {
  int code;
  std::string out;
};

ToolOutput Converter(const std::string& args, const std::string& dir) {
  std::string out = dir + "/stdout";
  std::string cmd = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert " + args + " >" + out + " 2>/dev/null";
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHost(out)};
}
}  // namespace

struct ConvertSauce : SauceFiles {};

TEST_F(ConvertSauce, TheConverterKeepsTheRecordAndShowsItsFields) {
  WriteHost(dir + "/in.ans", Picture + Eof + Comments(1) + Record("19950901", 20, 1));
  ASSERT_EQ(Converter(dir + "/in.ans " + dir + "/out.ans", dir).code, 0);
  EXPECT_EQ(ReadHost(dir + "/out.ans"),
            Picture + Eof + Comments(1) + Record(SauceToday(), static_cast<uint32_t>(Picture.size()), 1, Saved));
  // A record with no end byte before it is no part of the picture, and is written once.
  WriteHost(dir + "/bare.ans", Picture + Record("19950901", 20, 0, {1, 1, 160, 50}));
  ASSERT_EQ(Converter(dir + "/bare.ans " + dir + "/bare-out.ans", dir).code, 0);
  EXPECT_EQ(ReadHost(dir + "/bare-out.ans"),
            Picture + Eof + Record(SauceToday(), static_cast<uint32_t>(Picture.size()), 0, Saved));
  ToolOutput info = Converter("--info " + dir + "/in.ans", dir);
  EXPECT_EQ(info.code, 0);
  EXPECT_EQ(info.out,
            "Title: Sonnenaufgang\nAuthor: Anna\nGroup: Gruppe \u00E4\nDate: 19950901\n"
            "FileSize: 20\nDataType: 1\nFileType: 1\nTInfo1: 80\nTInfo2: 2\nTInfo3: 0\n"
            "TInfo4: 0\nComments: 1\nTFlags: 0x01\nTInfoS: IBM VGA\nComment: Zeile 1\n");
  struct Case {
    std::string file;
    const char* says;
  } cases[] = {
      {Picture, "no SAUCE record\n"},
      {Picture + Eof + Record("19950901", 20, 4), "damaged SAUCE record, ignored\n"},
  };
  for (const Case& c : cases) {
    WriteHost(dir + "/other.ans", c.file);
    info = Converter("--info " + dir + "/other.ans", dir);
    EXPECT_EQ(info.code, 0);
    EXPECT_EQ(info.out, c.says);
    ASSERT_EQ(Converter(dir + "/other.ans " + dir + "/other-out.ans", dir).code, 0);
    EXPECT_EQ(ReadHost(dir + "/other-out.ans"), Picture);
  }
  EXPECT_EQ(Converter("--info " + dir + "/fehlt.ans", dir).code, 1);
}

TEST_F(ConvertSauce, ABatchKeepsEachFilesOwnRecord) {
  // One process for all, so a record left from one file would show in the next.
  WriteHost(dir + "/a.ans", Picture + Eof + Record("19950901", 20, 0));
  WriteHost(dir + "/b.ans", Picture);
  ASSERT_EQ(Converter("--to ans --out-dir " + dir + "/out -j 1 " + dir + "/a.ans " + dir + "/b.ans", dir).code, 0);
  EXPECT_EQ(ReadHost(dir + "/out/a.ans"),
            Picture + Eof + Record(SauceToday(), static_cast<uint32_t>(Picture.size()), 0, Saved));
  EXPECT_EQ(ReadHost(dir + "/out/b.ans"), Picture);
}
