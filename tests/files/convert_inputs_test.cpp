// ansimal-convert on hostile and careless inputs and outputs, run as a program under a time and
// memory limit, so a reader that waits or grows without bound fails here instead of hanging:
// every refusal is one line naming what is wrong, with exit code 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/host_files.h"

namespace {

const std::string German = ANSIMAL_TEST_DIR "/textgen/fixtures/german.flf";

struct ToolRun {
  int exitCode;
  std::string err;
};

// ulimit -v would stop the sanitizers' own address space reservation; their RSS check stands in.
#ifdef __SANITIZE_ADDRESS__
constexpr const char* Limits = "export ASAN_OPTIONS=hard_rss_limit_mb=400:$ASAN_OPTIONS; ";
#else
constexpr const char* Limits = "ulimit -v 400000; ";
#endif

constexpr int NoNamespace = 77;

// mountFirst: a shell command run first in a mount namespace of the run's own.
ToolRun ConvertLimited(const std::string& dir, const std::string& args, const std::string& mountFirst = "") {
  std::string errPath = dir + "/stderr";
  std::string tool = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert " + args;
  std::string command = std::string(Limits) + "timeout 10 " + tool + " 2>" + errPath + " >/dev/null";
  if (!mountFirst.empty())
    command = "unshare -m --propagation private sh -c '" + mountFirst + " 2>/dev/null || exit " +
              std::to_string(NoNamespace) + "; " + command + "' 2>/dev/null";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHost(errPath)};
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

struct ConvertInputs : ::testing::Test {
  void SetUp() override {
    char name[] = "/tmp/ansimal-convert-inputs-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    WriteHost(dir + "/in.ans", "\x1B[31mHi\r\n");
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string dir;
};

}  // namespace

TEST_F(ConvertInputs, EveryRefusedInputOrOutputSaysWhyInOneLine) {
  ASSERT_EQ(mkdir((dir + "/folder.flf").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.flf").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.ans").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.chr").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop.flf", (dir + "/loop.flf").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.flf").c_str()), 0);
  WriteHost(dir + "/german.flf", ReadHost(German));
  WriteHost(dir + "/cr_only.flf", "flf2a$ 1 1 10 0 1\rcomment\r $@@\r!@@\r");
  WriteHost(dir + "/ends.flf", std::string(17 << 20, '\n'));
  // Within the file limit, but a module of eight million comment lines is no font.
  WriteHost(dir + "/comments.flf", "flf2a$ 1 1 10 0 8000000\n" + std::string(8000000, '\n'));
  const std::string longName = std::string(300, 'n') + ".flf";
  struct Case {
    std::string in, out;  // in the test's folder
    std::string says;
  };
  const Case cases[] = {
      {"folder.flf", "out.chr", "is a folder"},
      {"fifo.flf", "out.chr", "is a FIFO"},
      {"zero.flf", "out.chr", "is a device"},
      {"missing.flf", "out.chr", "no such file"},
      {"loop.flf", "out.chr", "too many levels of symbolic links"},
      {longName, "out.chr", "name too long"},
      {"cr_only.flf", "out.chr", "CR alone"},
      {"ends.flf", "out.chr", "larger than 16 MiB"},
      {"comments.flf", "out.chr", "larger than 1 MiB"},
      {"folder.flf", "out.ans", "is a folder"},
      {"fifo.ans", "out.ans", "is a FIFO"},
      {"missing.ans", "out.ans", "no such file"},
      {"in.ans", "fifo.ans", "cannot write " + dir + "/fifo.ans: is a FIFO"},
      {"german.flf", "fifo.chr", "is a FIFO"},
      {"in.ans", "folder.flf/sub/out.png", "no such folder"},
      {"in.ans", "in.ans/out.png", "a part of the path is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in + " " + c.out);
    ToolRun r = ConvertLimited(dir, dir + "/" + c.in + " " + dir + "/" + c.out);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(OneLine(r.err)) << r.err;
  }
  EXPECT_FALSE(std::ifstream(dir + "/out.chr").good());
}

// On a full disk the one-line message gives the host's reason, whatever is written.
TEST_F(ConvertInputs, AnOutputThatCannotBeWrittenSaysWhy) {
  ASSERT_EQ(mkdir((dir + "/full").c_str(), 0755), 0);
  const std::string fillDisk = "mount -t tmpfs -o size=4k tmpfs " + dir + "/full && (cat /dev/zero >" + dir +
                               "/full/filler; true)";
  for (const std::string out : {"out.png", "out.ans", "out.txt", "out.chr"}) {
    SCOPED_TRACE(out);
    std::string in = out == "out.chr" ? German : dir + "/in.ans";
    ToolRun r = ConvertLimited(dir, in + " " + dir + "/full/" + out, fillDisk);
    if (r.exitCode == NoNamespace) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write " + dir + "/full/" + out + ": no space left on the disk"), std::string::npos)
        << r.err;
    EXPECT_TRUE(OneLine(r.err)) << r.err;
  }
}

// A file name holding line ends went into the module's title line, where it made lines of its
// own: here a glyph for "Z" that the font never had.
TEST_F(ConvertInputs, LineEndsInTheFontsNameStayInsideTheTitleLine) {
  const std::string plain = dir + "/plain.flf", sly = dir + "/a\r\n>Z\r\n1\r\n1\r\nZ.flf";
  WriteHost(plain, ReadHost(German));
  WriteHost(sly, ReadHost(German));
  ASSERT_EQ(ConvertLimited(dir, plain + " " + dir + "/plain.chr").exitCode, 0);
  ToolRun r = ConvertLimited(dir, "\"" + sly + "\" " + dir + "/sly.chr");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string plainModule = ReadHost(dir + "/plain.chr"), slyModule = ReadHost(dir + "/sly.chr");
  const std::string title = "Font module made from the FIGlet font a?\?>Z?\?1?\?1?\?Z.flf\r\n";
  EXPECT_EQ(slyModule.substr(0, title.size()), title);
  EXPECT_EQ(slyModule.substr(title.size()), plainModule.substr(plainModule.find("\r\n") + 2));
}
