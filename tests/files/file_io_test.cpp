// The writers and the reader on real files through DOS paths on C: (the host's root), and the
// two questions asked before a file is taken: regular files, read-only and unreadable ones,
// folders, FIFOs, devices, links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/file_tests.h"
#include "pc/dos.h"
#include "pc/signals.h"
#include "hosts/headless/headless.h"
#include "support/host_files.h"

namespace {

const std::string WorkedExample =
    "\x1B[31m\x1B[44mHi\x1B[30m\x1B[40m \r\n \r\n     \x1B[37m!\x1B[30m \r\n\x1B[0m\r\n";



// A picture in every cell and colours the reader would never set, to see that nothing moved.
void PaintMarker() {
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      CharPlane[x][y] = 'm';
      ForePlane[x][y] = 2;
      BackPlane[x][y] = 6;
    }
  ForeColor = 5;
  BackColor = 3;
}

bool MarkerIntact() {
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++)
      if (CharPlane[x][y] != 'm' || ForePlane[x][y] != 2 || BackPlane[x][y] != 6) return false;
  return ForeColor == 5 && BackColor == 3;
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/ansimal-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    chmod(dir.c_str(), 0755);  // the unprivileged child looks in here too
    pc::headless::Start();
    CanvasReset();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

}  // namespace

TEST_F(Files, WritersWriteTheExactBytes) {
  CanvasReset();
  CharPlane[0][0] = 'H';
  CharPlane[1][0] = 'i';
  ForePlane[0][0] = ForePlane[1][0] = 1;
  BackPlane[0][0] = BackPlane[1][0] = 4;
  CharPlane[5][2] = '!';
  ForePlane[5][2] = 7;
  ASSERT_EQ(WriteAnsi(OnC(dir + "/a.ans")), pc::DosOk);
  ASSERT_EQ(WritePlainText(OnC(dir + "/a.txt")), pc::DosOk);
  EXPECT_EQ(ReadHost(dir + "/a.ans"), WorkedExample);
  EXPECT_EQ(ReadHost(dir + "/a.txt"), "Hi \r\n \r\n     ! \r\n");
  EXPECT_EQ(WriteAnsi(OnC(dir + "/missing/a.ans")), pc::DosPathNotFound);
  EXPECT_NE(WritePlainText(OnC(dir)), pc::DosOk);
}

TEST_F(Files, ReadAnsiReplacesThePictureWithTheFile) {
  WriteHost(dir + "/a.ans", WorkedExample + "\x1A" "SAUCE00 trailing record");
  PaintMarker();
  ASSERT_EQ(ReadAnsi(OnC(dir + "/a.ans")), pc::DosOk);
  EXPECT_EQ(CharPlane[0][0], 'H');
  EXPECT_EQ(ForePlane[1][0], 1);
  EXPECT_EQ(BackPlane[1][0], 4);
  EXPECT_EQ(CharPlane[5][2], '!');
  EXPECT_EQ(ForePlane[5][2], 7);
  EXPECT_EQ(CharPlane[40][10], Space);  // not in the file: a space in 0 on 0, as after New
  EXPECT_EQ(ForePlane[40][10], 0);
  EXPECT_EQ(BackPlane[40][10], 0);
  EXPECT_EQ(ForeColor, 7);  // the closing reset
  EXPECT_EQ(BackColor, 0);
}

// The reader takes the file in pieces; a CR at the end of one and its LF at the start of the
// next are one line end, so B lands in row 1.
TEST_F(Files, ReadAnsiJoinsALineEndSplitAcrossPieces) {
  std::string line = "abc";
  while (line.size() < 16383) line += "\x1B[32m";
  ASSERT_EQ(line.size(), 16383u);
  WriteHost(dir + "/big.ans", line + "\r\nB" + std::string(300000, '\r'));
  ASSERT_EQ(ReadAnsi(OnC(dir + "/big.ans")), pc::DosOk);
  EXPECT_EQ(CharPlane[2][0], 'c');
  EXPECT_EQ(CharPlane[0][1], 'B');
  EXPECT_EQ(ForePlane[0][1], 2);
  EXPECT_EQ(CharPlane[0][2], Space);
}

TEST_F(Files, ReadAnsiThatFailsLeavesThePictureAndColours) {
  mkfifo((dir + "/fifo").c_str(), 0600);
  struct Case {
    const char* what;
    std::string dosName;
  };
  const Case cases[] = {
      {"missing", OnC(dir + "/missing.ans")},
      {"folder", OnC(dir)},
      {"FIFO", OnC(dir + "/fifo")},
      {"a file whose first read fails", "C:\\proc\\self\\mem"},
  };
  for (const Case& c : cases) {
    PaintMarker();
    EXPECT_NE(ReadAnsi(c.dosName), pc::DosOk) << c.what;
    EXPECT_TRUE(MarkerIntact()) << c.what;
  }
}

// A 6 GB file of sequences without end was read for as long as it lasted, with the editor
// frozen and deaf to signals: the reader stops where no picture it can keep goes on, and at an
// end signal.
TEST_F(Files, ReadAnsiStopsAtTheBoundOfAPictureAndAtAnEndSignal) {
  WriteHugeSequenceFile(dir + "/huge.ans");
  PaintMarker();
  EXPECT_EQ(ReadAnsi(OnC(dir + "/huge.ans")), pc::DosFileTooLarge);
  EXPECT_TRUE(MarkerIntact());
  // The largest picture is within the bound: 9,999 rows of 80 cells, each with both codes.
  std::string row;
  for (int x = 0; x < ShownCols; x++) row += "\x1B[3" + std::to_string(x % 8) + "m\x1B[4" + std::to_string(x % 7) + "m#";
  std::string tallest;
  for (int y = 0; y < PictureMaxRows; y++) tallest += row + "\r\n";
  EXPECT_LT(tallest.size(), PictureBytesMost);
  pid_t pid = fork();
  if (pid == 0) {
    CatchEndSignals();
    raise(SIGTERM);
    _exit(ReadAnsi(OnC(dir + "/huge.ans")) == pc::DosReadStopped && MarkerIntact() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the read went on after an end signal";
}

TEST_F(Files, ExistsForOverwriteAndReadable) {
  WriteHost(dir + "/plain.ans", "x");
  WriteHost(dir + "/empty.ans", "");
  WriteHost(dir + "/readonly.ans", "x");
  chmod((dir + "/readonly.ans").c_str(), 0444);
  WriteHost(dir + "/unreadable.ans", "x");
  chmod((dir + "/unreadable.ans").c_str(), 0200);
  std::filesystem::create_directory(dir + "/folder.ans");
  mkfifo((dir + "/fifo.ans").c_str(), 0666);
  std::filesystem::create_symlink(dir + "/plain.ans", dir + "/link.ans");
  std::filesystem::create_symlink(dir + "/gone.ans", dir + "/dangling.ans");
  struct Case {
    std::string dosName;
    bool exists, readable;
  };
  const Case cases[] = {
      {OnC(dir + "/plain.ans"), true, true},
      {OnC(dir + "/empty.ans"), true, true},
      {OnC(dir + "/readonly.ans"), true, true},
      {OnC(dir + "/unreadable.ans"), true, false},
      {OnC(dir + "/link.ans"), true, true},
      {OnC(dir + "/dangling.ans"), false, false},
      {OnC(dir + "/missing.ans"), false, false},
      {OnC(dir + "/folder.ans"), false, false},
      {OnC(dir + "/fifo.ans"), false, false},
      {"C:\\dev\\null", false, false},
      {"E:\\x.ans", false, false},
  };
  for (const Case& c : cases) {
    int answer = AsUnprivileged([&] { return (FileExists(c.dosName) ? 2 : 0) | (FileReadable(c.dosName) ? 1 : 0); });
    EXPECT_EQ(answer, (c.exists ? 2 : 0) | (c.readable ? 1 : 0)) << c.dosName;
  }
}
