// The command-line converter run as a program on files in a fresh folder: the bytes of .ans and
// .txt, the pixels of .png against the editor's own painting, and the failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/palette.h"
#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "hosts/headless/headless.h"
#include "hosts/png.h"
#include "pc/dos.h"
#include "pc/host_file.h"
#include "pc/vga.h"
#include "support/host_files.h"
#include "ui/graphics.h"

namespace {

std::string MakeTempDir() {
  char name[] = "/tmp/ansimal-convert-XXXXXX";
  return mkdtemp(name) ? name : "";
}



struct ToolRun {
  int exitCode;
  std::string err;
};

// first: shell commands run before, in the same shell (a ulimit).
ToolRun Convert(const std::string& dir, const std::string& args, const std::string& first = "") {
  std::string errPath = dir + "/stderr";
  std::string command = first + std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert " + args + " 2>" + errPath + " >/dev/null";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHost(errPath)};
}

// A red H on blue, a yellow i, and a full row that goes on at row 1.
const std::string Picture = "\x1B[31;44mH\x1B[33;40mi\r\n\x1B[36m" + std::string(81, '#') + "\r\n";

class ConvertTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    in = dir + "/in.ans";
    WriteHost(in, Picture);
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  std::string dir, in;
};

}  // namespace

TEST_F(ConvertTool, WritesAnsiAndPlainTextWithTheEditorsWriters) {
  const std::string row1 = std::string(80, '#');
  struct Case {
    const char* out;
    std::string bytes;
  };
  const Case cases[] = {
      {"/out.ans", "\x1B[31m\x1B[44mH\x1B[33m\x1B[40mi\x1B[30m \r\n\x1B[36m" + row1 + "\r\n#\x1B[30m \r\n\x1B[0m\r\n"},
      {"/OUT.TXT", "Hi \r\n" + row1 + "\r\n# \r\n"},
  };
  for (const Case& c : cases) {
    ToolRun r = Convert(dir, in + " " + dir + c.out);
    EXPECT_EQ(r.exitCode, 0) << c.out << ": " << r.err;
    EXPECT_EQ(ReadHost(dir + c.out), c.bytes) << c.out;
  }
}

// A file converted onto itself keeps its coloured blanks at a row's end and its rows of them.
TEST_F(ConvertTool, ColouredBlanksAtARowsEndSurviveAConversionOntoItself) {
  const std::string art = dir + "/art.ans";
  WriteHost(art, "Zeile\x1B[44m" + std::string(10, ' ') + "\r\n\x1B[41m" + std::string(20, ' ') + "\r\n");
  for (int pass = 0; pass < 2; pass++) {
    ToolRun r = Convert(dir, art + " " + art);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  AnsiDecoder d;
  DecodeAnsi(d, ReadHost(art));
  EXPECT_EQ(DecodedRow(d, 0).Chars[4], 'e');
  EXPECT_EQ(DecodedRow(d, 0).Backs[14], 4);
  EXPECT_EQ(DecodedRow(d, 1).Backs[0], 1);
  EXPECT_EQ(DecodedRow(d, 1).Backs[19], 1);
  EXPECT_EQ(DecodedRow(d, 1).Backs[20], 0);
}

// A lone LF and ESC come back from a file for this reader, but other programs take them for a
// row's end and a sequence: the conversion writes them as they are and names them; a PNG holds
// them as pictures and says nothing.
TEST_F(ConvertTool, CharactersNoFileHoldsAreWrittenAndNamed) {
  const std::string art = dir + "/steuer.ans";
  WriteHost(art, "a\nb\x1B" "c\r\n");
  struct Case {
    const char* out;
    bool warned;
  } cases[] = {{"/out.ans", true}, {"/out.txt", true}, {"/out.png", false}};
  for (const Case& c : cases) {
    ToolRun r = Convert(dir, art + " " + dir + c.out);
    EXPECT_EQ(r.exitCode, 0) << c.out << ": " << r.err;
    EXPECT_EQ(r.err.find("0Ah 1Bh") != std::string::npos, c.warned) << c.out << ": " << r.err;
  }
  EXPECT_EQ(ReadHost(dir + "/out.txt"), "a\nb\x1B" "c \r\n");
}

TEST_F(ConvertTool, PngIsTheCanvasAsTheEditorPaintsIt) {
  ToolRun r = Convert(dir, in + " " + dir + "/out.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<uint32_t> rgb;
  int width = 0, height = 0;
  ASSERT_TRUE(pc::ReadPngRgb(dir + "/out.png", rgb, width, height));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 240);
  EXPECT_EQ(rgb[7 * 640 + 7], 0x0000FFu);  // the last pixel of the H's cell: blue background

  pc::headless::Start();
  CanvasReset();
  AnsiDecoder d;
  DecodeAnsi(d, Picture);
  StoreAnsiPicture(d);
  SetGraphMode(1);
  LoadPalette();
  RedrawRows(0, 29);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      ASSERT_EQ(rgb[y * width + x], pc::ScreenColourRgb(pc::Vram[y + 10][x])) << "pixel " << x << "," << y;
}

TEST_F(ConvertTool, UnreadableInputOrUnwritableOutputGivesOneLineAndExitOne) {
  mkfifo((dir + "/fifo").c_str(), 0600);
  WriteHost(dir + "/bad.flf", "not a FIGlet font\n");
  const std::string cases[] = {
      dir + "/missing.ans " + dir + "/out.ans",
      dir + " " + dir + "/out.ans",                 // a folder
      dir + "/fifo " + dir + "/out.ans",            // would wait for a writer
      in + " " + dir + "/no-folder/out.ans",
      in + " " + dir + "/out.doc",
      dir + "/bad.flf " + dir + "/out.chr",
  };
  for (const std::string& args : cases) {
    ToolRun r = Convert(dir, args);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
  for (const std::string& args : {dir + "/missing.ans " + dir + "/out.ans", in + " " + dir + "/no-folder/out.ans"}) {
    std::string err = Convert(dir, args).err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
}

TEST_F(ConvertTool, HelpExplainsTheUsage) {
  std::string outPath = dir + "/help";
  int status = std::system((std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert --help >" + outPath).c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadHost(outPath).find("ansimal-convert IN OUT"), std::string::npos);
}

// Usage errors exit 2, as the editor's do, and the usage ends with what was wrong.
TEST_F(ConvertTool, UsageErrorsExitTwoAndNameWhatWasWrong) {
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"", ""},
      {in, ""},
      {"--fast " + in + " " + dir + "/out.png", "\nansimal-convert: unknown option --fast\n"},
      {in + " " + dir + "/out.png extra", "\nansimal-convert: one IN and one OUT, not also extra\n"},
      // An option where OUT belongs, or after --info, is no file name.
      {in + " --fast", "\nansimal-convert: unknown option --fast\n"},
      {"--info --fast", "\nansimal-convert: unknown option --fast\n"},
      {"--info " + in + " extra", "\nansimal-convert: --info reads one IN, not also extra\n"},
  };
  for (const Case& c : cases) {
    ToolRun r = Convert(dir, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_EQ(r.err.rfind("usage: ansimal-convert IN OUT\n", 0), 0u) << c.args << ": " << r.err;
    EXPECT_TRUE(r.err.size() >= c.says.size() && r.err.compare(r.err.size() - c.says.size(), std::string::npos, c.says) == 0)
        << c.args << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
}

// Every output replaces the old file whole, as the editor's save does: onto itself, over a file
// whose permissions stay, and never leaving a temporary file.
TEST_F(ConvertTool, OutputReplacesTheOldFileWholeKeepsItsPermissionsAndMayBeTheInput) {
  const std::string saved = "\x1B[31m\x1B[44mH\x1B[33m\x1B[40mi\x1B[30m \r\n\x1B[36m" +
                            std::string(80, '#') + "\r\n#\x1B[30m \r\n\x1B[0m\r\n";
  struct Case {
    const char* what;
    std::string args;
    std::string out;
    mode_t mode;  // of the old output, kept
  };
  const Case cases[] = {
      {"a file onto itself", in + " " + in, in, 0600},
      {"over a file of its own permissions", in + " " + dir + "/old.ans", dir + "/old.ans", 0604},
      {"a PNG over a file of its own permissions", in + " " + dir + "/old.png", dir + "/old.png",
       0640},
  };
  for (const Case& c : cases) {
    WriteHost(in, Picture);
    if (c.out != in) WriteHost(c.out, "old");
    chmod(c.out.c_str(), c.mode);
    ToolRun r = Convert(dir, c.args);
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    struct stat st;
    ASSERT_EQ(stat(c.out.c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    if (c.out.find(".png") == std::string::npos) {
      EXPECT_EQ(ReadHost(c.out), saved) << c.what;
    } else {
      EXPECT_EQ(ReadHost(c.out).substr(1, 3), "PNG") << c.what;
    }
    for (const std::string& name : ListHost(dir))
      EXPECT_EQ(name.rfind(".ansimal-save-", 0), std::string::npos) << c.what << ": " << name;
  }
}

// Many files into one folder, side by side: each good one comes out as the single-file
// conversion writes it, each bad one costs one line on stderr and exit code 1, whatever the
// number of workers.
TEST_F(ConvertTool, ManyFilesIntoOneFolderEachFailureOneLineTheRestStillDone) {
  std::filesystem::create_directories(dir + "/a");
  std::filesystem::create_directories(dir + "/b");
  WriteHost(dir + "/a/two.ans", "\x1B[32mzwei\r\n");
  WriteHost(dir + "/b/in.ans", "same name as the first one");
  std::vector<std::string> good = {in, dir + "/a/two.ans"};
  for (int k = 0; k < 40; k++) {  // enough that workers take turns and a group is placed behind
    good.push_back(dir + "/a/p" + std::to_string(k) + ".ans");
    WriteHost(good.back(), "\x1B[3" + std::to_string(k % 8) + "mBild " + std::to_string(k) + "\r\n");
  }
  std::string files;
  for (const std::string& f : good) files += " " + f;
  files += " " + dir + "/missing.ans " + dir + "/b/in.ans";  // unreadable; its output name is taken
  int run = 0;
  for (const char* jobs : {"-j 1", "-j 3", "-j4", ""}) {
    std::string out = dir + "/out" + std::to_string(run++);
    std::filesystem::create_directories(out);
    WriteHost(out + "/.ansimal-save-Left01", "left by a save that never finished");  // still tidied away
    WriteHost(out + "/p7.png", "an old output, replaced");
    ToolRun r = Convert(dir, std::string("--to png --out-dir ") + out + " " + jobs + files);
    EXPECT_EQ(r.exitCode, 1) << jobs;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << jobs << ": " << r.err;
    EXPECT_NE(r.err.find("missing.ans"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("b/in.ans"), std::string::npos) << r.err;
    for (const std::string& f : good) {
      std::string name = std::filesystem::path(f).stem().string();
      ASSERT_EQ(Convert(dir, f + " " + dir + "/single.png").exitCode, 0);
      EXPECT_EQ(ReadHost(out + "/" + name + ".png"), ReadHost(dir + "/single.png")) << jobs << " " << name;
    }
    EXPECT_EQ(ListHost(out).size(), good.size()) << jobs;
  }
}

// A batch's outputs belong in its folder: a link planted there, dangling or not, is replaced by
// the output, and where it points stays as it was.
TEST_F(ConvertTool, BatchOutputsReplaceLinksInTheirFolderNeverWhatTheyPointAt) {
  std::filesystem::create_directories(dir + "/elsewhere");
  WriteHost(dir + "/elsewhere/notes.txt", "notes");
  WriteHost(dir + "/two.ans", "\x1B[32mzwei\r\n");
  ASSERT_EQ(Convert(dir, in + " " + dir + "/in.png").exitCode, 0);
  ASSERT_EQ(Convert(dir, dir + "/two.ans " + dir + "/two.png").exitCode, 0);
  for (const char* jobs : {"-j 1", "-j 2"}) {
    SCOPED_TRACE(jobs);
    std::string out = dir + "/out" + (jobs + 3);
    std::filesystem::create_directories(out);
    std::filesystem::create_symlink("../elsewhere/notes.txt", out + "/in.png");
    std::filesystem::create_symlink("../elsewhere/new.txt", out + "/two.png");  // dangling
    ToolRun r = Convert(dir, "--to png --out-dir " + out + " " + jobs + " " + in + " " + dir + "/two.ans");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"in.png", "two.png"}) {
      EXPECT_FALSE(std::filesystem::is_symlink(out + "/" + name)) << name;
      EXPECT_EQ(ReadHost(out + "/" + name), ReadHost(dir + "/" + name)) << name;
    }
    EXPECT_EQ(ReadHost(dir + "/elsewhere/notes.txt"), "notes");
    EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere/new.txt"));
  }
}

// In a sticky folder every user may write into, a link another user planted led a root's save
// onto a file only root could write. A single conversion follows the kernel's rule (links of
// the folder's owner or of the user only); a batch replaces the link.
TEST_F(ConvertTool, ALinkPlantedByAnotherUserInAStickyFolderIsNotFollowed) {
  const uid_t other = 65534;  // nobody
  std::string shared = dir + "/shared", secret = dir + "/private/secret";
  std::filesystem::create_directories(dir + "/private");
  std::filesystem::create_directories(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteHost(secret, "only root may write this");
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  std::filesystem::create_symlink(secret, shared + "/in.png");
  if (geteuid() != 0 || lchown((shared + "/in.png").c_str(), other, other) != 0)
    GTEST_SKIP() << "needs root to plant a link of another user";
  ASSERT_EQ(Convert(dir, in + " " + dir + "/in.png").exitCode, 0);
  ToolRun r = Convert(dir, in + " " + shared + "/in.png");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(ReadHost(secret), "only root may write this");
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/in.png"));
  r = Convert(dir, "--to png --out-dir " + shared + " " + in);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(std::filesystem::is_symlink(shared + "/in.png"));
  EXPECT_EQ(ReadHost(shared + "/in.png"), ReadHost(dir + "/in.png"));
  EXPECT_EQ(ReadHost(secret), "only root may write this");
  // The folder's owner's own link is followed, as the kernel follows it.
  std::filesystem::remove(shared + "/in.png");
  std::filesystem::create_symlink(secret, shared + "/mine.png");
  EXPECT_EQ(Convert(dir, in + " " + shared + "/mine.png").exitCode, 0);
  EXPECT_EQ(ReadHost(secret), ReadHost(dir + "/in.png"));
}

// Starts a batch of its workers' own process group, so that a kill takes them all.
pid_t StartBatch(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// A batch killed at any moment leaves each output whole or missing: files are named only once
// written and flushed, also while a group is placed behind the conversions.
TEST_F(ConvertTool, KilledBatchLeavesEveryOutputWholeOrMissing) {
  // Kills beyond the first dozen come only while none has landed mid-batch, which a loaded
  // machine's timing can make happen; each lands at another point of the batch.
  constexpr int Files = 150, Kills = 12, KillsMost = 60;
  std::vector<std::string> args = {ANSIMAL_BINARY_DIR "/ansimal-convert", "--to", "png", "--out-dir", "", "-j", "2"};
  std::vector<std::string> whole(Files);
  for (int k = 0; k < Files; k++) {
    args.push_back(dir + "/p" + std::to_string(k) + ".ans");
    WriteHost(args.back(), "\x1B[3" + std::to_string(k % 8) + "m" + std::string(k % 80 + 1, 'x') + "\r\n");
    ASSERT_EQ(Convert(dir, args.back() + " " + dir + "/single.png").exitCode, 0);
    whole[k] = ReadHost(dir + "/single.png");
  }
  // The kills are spread over the time one whole batch takes here and now.
  args[4] = dir + "/whole";
  auto started = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(StartBatch(args), &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(ListHost(dir + "/whole").size(), static_cast<size_t>(Files));
  int partial = 0;
  for (int kill = 0; kill < KillsMost && (kill < Kills || partial == 0); kill++) {
    std::string out = dir + "/killed" + std::to_string(kill);
    args[4] = out;
    pid_t pid = StartBatch(args);
    std::this_thread::sleep_for(took * ((kill * 7) % Kills + 1) / Kills);
    ::kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::vector<std::string> names = std::filesystem::exists(out) ? ListHost(out) : std::vector<std::string>{};
    for (const std::string& name : names) {
      ASSERT_EQ(name.rfind("p", 0), 0u) << "kill " << kill << " left " << name;
      EXPECT_EQ(ReadHost(out + "/" + name), whole[std::stoi(name.substr(1))])
          << "kill " << kill << ": " << name << " is not whole";
    }
    partial += !names.empty() && names.size() < static_cast<size_t>(Files);
  }
  ::testing::Test::RecordProperty("kills_that_left_some_outputs", partial);
  EXPECT_GE(partial, 1) << "no kill landed while the batch was writing its outputs: nothing was tested";
}

// Under a low limit of open files most of a batch failed, each said to be unreadable: the
// files a worker holds open for its groups now fit the limit, and the limit is named where
// it is what stops a file.
TEST_F(ConvertTool, ABatchFitsALowLimitOfOpenFilesAndNamesTheLimitWhereItStopsAFile) {
  std::string files;
  for (int k = 0; k < 300; k++) {
    std::string f = dir + "/p" + std::to_string(k) + ".ans";
    WriteHost(f, "\x1B[3" + std::to_string(k % 8) + "mBild " + std::to_string(k) + "\r\n");
    files += " " + f;
  }
  for (const char* jobs : {"-j 1", "-j 2"}) {
    std::string out = dir + "/out" + (jobs + 3);
    ToolRun r = Convert(dir, std::string("--to png --out-dir ") + out + " " + jobs + files, "ulimit -n 40; ");
    EXPECT_EQ(r.exitCode, 0) << jobs << ": " << r.err.substr(0, 300);
    EXPECT_EQ(ListHost(out).size(), 300u) << jobs;
  }
  // The message where the limit stops a file names it, also in the sanitizer build.
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  std::string named = "too many files open at once (the limit of open files, ulimit -n, is " +
                      std::to_string(limit.rlim_cur) + ")";
  EXPECT_EQ(pc::HostErrorReason(EMFILE), named);
  EXPECT_EQ(pc::SaveErrorReason(pc::DosTooManyOpenFiles), named);
  // Opened before the limit: with three files open, the input is the first that cannot be. The
  // sanitizer build's converter cannot start under that limit: its runtime library is loaded
  // through a descriptor of its own.
#if defined(__SANITIZE_ADDRESS__)
  return;
#endif
  std::string command = "(ulimit -n 3; exec " ANSIMAL_BINARY_DIR "/ansimal-convert " + in + " " + dir + "/x.png) 2>" +
                        dir + "/stderr";
  int status = std::system(command.c_str());
  ToolRun r = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHost(dir + "/stderr")};
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("too many files open at once (the limit of open files, ulimit -n, is 3)"), std::string::npos)
      << r.err;
}

// The processes whose command line names this text (a batch's workers share their caller's).
int ProcessesNaming(const std::string& text) {
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = ReadHost(entry.path().string() + "/cmdline");
    found += cmdline.find(text) != std::string::npos;
  }
  return found;
}

// A batch's workers went on writing thousands of outputs after their caller had been ended.
// SIGKILL to the caller alone takes its workers with it; SIGTERM to it stops them after the
// outputs in flight, which are whole, and the caller ends after them.
TEST_F(ConvertTool, WorkersEndWithTheBatchOnSigtermOrSigkillToItsCallerAlone) {
  constexpr int Files = 4000;
  std::vector<std::string> args = {ANSIMAL_BINARY_DIR "/ansimal-convert", "--to", "png", "--out-dir", "", "-j", "3"};
  for (int k = 0; k < Files; k++) {
    args.push_back(dir + "/p" + std::to_string(k) + ".ans");
    WriteHost(args.back(), "\x1B[3" + std::to_string(k % 8) + "m" + std::string(k % 80 + 1, 'x') + "\r\n");
  }
  args[4] = dir + "/whole";
  auto started = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(StartBatch(args), &status, 0);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int sig : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGKILL");
    std::string out = dir + "/ended" + std::to_string(sig);
    args[4] = out;
    pid_t pid = StartBatch(args);
    std::this_thread::sleep_for(took / 3);
    ::kill(pid, sig);
    waitpid(pid, &status, 0);
    if (sig == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
      EXPECT_EQ(ProcessesNaming(out), 0) << "workers outlived their caller";
    } else {
      for (int wait = 0; wait < 100 && ProcessesNaming(out) > 0; wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(ProcessesNaming(out), 0) << "workers outlived their caller";
    }
    std::vector<std::string> names = ListHost(out);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ListHost(out).size(), names.size()) << "outputs still appear";
    for (const std::string& name : names) {
      if (sig == SIGKILL && name.rfind(".ansimal-save-", 0) == 0) continue;  // tidied by the next save
      ASSERT_EQ(name.rfind("p", 0), 0u) << name;
      EXPECT_EQ(ReadHost(out + "/" + name), ReadHost(dir + "/whole/" + name)) << name << " is not whole";
    }
  }
}

TEST_F(ConvertTool, ManyFilesWithoutKindFolderOrFilesOrWithBadJobsIsRefusedInOneLine) {
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"--to gif --out-dir " + dir + "/o " + in, "--to wants png, ans or txt"},
      {"--to png " + in, "--to wants --out-dir DIR"},
      {"--to png --out-dir " + dir + "/o -j 0 " + in, "from 1 to 4096"},
      {"--to png --out-dir " + dir + "/o -j x " + in, "from 1 to 4096"},
      {"--to png --out-dir " + dir + "/o -j 4x " + in, "from 1 to 4096"},
      {"--to png --out-dir " + dir + "/o -j4x " + in, "from 1 to 4096"},
      {"--to png --out-dir " + dir + "/o -j 10000 " + in, "from 1 to 4096"},
      {"--to png --out-dir " + dir + "/o", "no files to convert"},
      {"--to png --out-dir " + dir + "/o --fast " + in, "unknown option --fast"},
      {"--to png --out-dir " + in + " " + in, "cannot write into " + in + ": not a folder"},
  };
  for (const Case& c : cases) {
    ToolRun r = Convert(dir, c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/o/in.png"));
}

// Inputs without a file name were blamed on the output's extension, two of them on each other
// as a duplicate; a name that is not UTF-8 went to the terminal raw.
TEST_F(ConvertTool, AnInputWithoutANameOrWithBytesThatAreNoTextIsNamedForWhatItIs) {
  std::filesystem::create_directories(dir + "/folder");
  const std::string odd = dir + "/bild\xFF\x1B[2J.ans";
  WriteHost(odd, Picture);
  ToolRun r = Convert(dir, "--to png --out-dir " + dir + "/o -j 1 '' " + dir + "/folder/ '' " + in + " '" + odd + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "ansimal-convert: cannot read \"\": an empty name\n"
                   "ansimal-convert: cannot read " + dir + "/folder/: is a folder\n"
                   "ansimal-convert: cannot read \"\": an empty name\n");
  EXPECT_TRUE(std::filesystem::exists(dir + "/o/in.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/o/bild\xFF\x1B[2J.png"));
  r = Convert(dir, "'" + dir + "/fehlt\xFF\xC3.ans' " + dir + "/o.png");
  EXPECT_EQ(r.err, "ansimal-convert: cannot read " + dir + "/fehlt\\xFF\\xC3.ans: no such file\n");
}
