// Saves that fail on the way, through the whole Save command of the running editor: a disk
// that fills up in the middle of the write, a read-only file system, a folder that disappears
// while the overwrite question is up. Afterwards the old file is as it was, no temporary file
// is left, and the editor goes on with its picture. Each case runs as root in a child process
// with a mount namespace of its own; the child's checks report there, its exit code here.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "files/ansi_writer.h"
#include "pc/dos.h"
#include "pc/safe_save.h"
#include "hosts/headless/headless.h"
#include "support/child_process.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"
#include "ui/error_box.h"
#include "ui/graphics.h"

using namespace session;
namespace fs = std::filesystem;
namespace hl = pc::headless;

namespace {

constexpr int OpenItem = 1, SaveItem = 2;
constexpr long FreeOnTinyDisk = 8192;

const std::string OldFile = "\x1B[37m\x1B[40mold picture\x1B[30m \r\n\x1B[0m\r\n";

struct Fault {
  const char* what;
  bool tinyDisk;        // 64 KB, filled up to the last 8 KB
  bool readOnly;        // remounted read-only after the old file was written
  bool folderVanishes;  // renamed away while the overwrite question is up
  int error;            // the DOS error the box shows
  bool inPlace = false; // saved by nobody into root's folder, over nobody's file
};

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;




// Both colours change at every cell, so the ANSI screen is far larger than the space left.
struct Picture {
  uint8_t ch[ShownCols][ShownRows], fore[ShownCols][ShownRows], back[ShownCols][ShownRows];
};

Picture BusyPicture() {
  Picture p;
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      p.ch[x][y] = static_cast<uint8_t>('A' + (x + y) % 26);
      p.fore[x][y] = static_cast<uint8_t>((x + y) % 8);
      p.back[x][y] = static_cast<uint8_t>((x + 2 * y + 3) % 8);
    }
  return p;
}

void PutIntoPlanes(const Picture& p) {
  CanvasReset();
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      CharPlane[x][y] = p.ch[x][y];
      ForePlane[x][y] = p.fore[x][y];
      BackPlane[x][y] = p.back[x][y];
    }
}

// Cells of the planes that differ from the picture, (0, 0) left out.
int CellsChanged(const Picture& p) {
  int n = 0;
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++)
      if ((x || y) && (CharPlane[x][y] != p.ch[x][y] || ForePlane[x][y] != p.fore[x][y] ||
                       BackPlane[x][y] != p.back[x][y]))
        n++;
  return n;
}

// Writes a filler file until the disk is full, then gives back the given number of bytes.
void FillDisk(const std::string& path, long leave) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string chunk(4096, 'f');
  off_t size = 0;
  for (ssize_t w; (w = write(fd, chunk.data(), chunk.size())) > 0;) size += w;
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ftruncate(fd, size > leave ? size - leave : 0), 0);
  close(fd);
}

// The child: mounts, the old file, the scripted session and every check of one fault.
void RunFault(const Fault& f, const std::string& base, int reasonFd) {
  PrivateMounts(reasonFd);
  auto refuse = [&](const char* step) { Refuse(reasonFd, step); };
  std::string mnt = base + "/mnt";
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, f.tinyDisk ? "size=64k,mode=755" : "size=1m,mode=755") != 0)
    refuse("mount tmpfs");
  std::string art = mnt + "/art", moved = mnt + "/weg";
  fs::create_directory(art);
  WriteHost(art + "/bild.ans", OldFile);
  if (f.inPlace && chown((art + "/bild.ans").c_str(), Nobody, NoGroup) != 0) refuse("chown");
  if (f.tinyDisk) FillDisk(mnt + "/filler", FreeOnTinyDisk);
  if (f.readOnly && mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    refuse("remount read-only");

  Picture picture = BusyPicture();
  PutIntoPlanes(picture);
  std::string pictureFile = EncodeAnsi();
  WriteHost(base + "/src.ans", pictureFile);
  fs::create_directory(base + "/ok");
  if (f.tinyDisk) {
    struct statvfs v;
    ASSERT_EQ(statvfs(mnt.c_str(), &v), 0);
    long free = static_cast<long>(v.f_bavail * v.f_frsize);
    ASSERT_GE(free, FreeOnTinyDisk);
    ASSERT_LT(free, static_cast<long>(pictureFile.size()) / 2) << "the save must fail mid-write";
  }
  ASSERT_EQ(chdir(base.c_str()), 0);
  if (f.inPlace) {
    if (chown((base + "/ok").c_str(), Nobody, NoGroup) != 0) refuse("chown");
    BecomeUser(reasonFd, Nobody, NoGroup, {});
  }

  Begin();
  ChooseItem(FileMenu, OpenItem);
  EnterFileName("src.ans");
  ChooseItem(FileMenu, SaveItem);
  EnterFileName("mnt\\art\\bild.ans");
  ChooseAnsi();
  Screen question, box;
  CaptureAt(question);
  if (f.folderVanishes) hl::Then([&] { fs::rename(art, moved); });
  Answer(KeyEnter);
  CaptureAt(box);
  Answer(KeyEnter);
  ChooseItem(FileMenu, SaveItem);  // a later save elsewhere works and keeps the picture
  EnterFileName("..\\..\\ok\\bild.ans");  // the dialog's folder followed the path typed before
  ChooseAnsi();
  hl::Type("!");
  EXPECT_EQ(RunEditor(), 0) << "the main loop went on to its end";

  EXPECT_EQ(Pixel(question, 250, 135), 9) << "the overwrite question was asked";
  EXPECT_EQ(Pixel(box, 300, 150), 9) << "the error box's OK button";
  EXPECT_TRUE(ErrorBoxShows(box, f.error));
  std::string folder = f.folderVanishes ? moved : art;
  EXPECT_TRUE(ReadHost(folder + "/bild.ans") == OldFile) << "the old file is untouched";
  EXPECT_EQ(ListHost(folder), std::vector<std::string>{"bild.ans"}) << "no temporary file";
  if (f.folderVanishes) {
    EXPECT_FALSE(fs::exists(art)) << "the folder is not made again";
  }
  EXPECT_TRUE(ReadHost(base + "/ok/bild.ans") == pictureFile) << "the later save";
  EXPECT_EQ(ListHost(base + "/ok"), std::vector<std::string>{"bild.ans"});
  EXPECT_EQ(CellsChanged(picture), 0);
  EXPECT_EQ(CharPlane[0][0], '!') << "typed after the save, at (0, 0)";
}

}  // namespace

TEST(SaveFaults, FailedSaveKeepsTheOldFileLeavesNoTempFileAndTheEditorGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount file systems of its own";
  const Fault faults[] = {
      {"disk full in the middle of the write", true, false, false, 101},
      {"read-only file system", false, true, false, 5},
      {"folder gone before the write", false, false, true, 3},
      {"disk full under a save in place", true, false, false, 101, true},
  };
  for (const Fault& f : faults) {
    ChildResult r = RunInFreshFolder([&](const std::string& base, int fd) { RunFault(f, base, fd); });
    if (r.code == CouldNotIsolate) GTEST_SKIP() << "no mount namespace: " << r.reason;
    EXPECT_EQ(r.code, 0) << f.what << ": the child's failures are reported above it";
  }
}

// A second picture: the same cells, other characters and colours, a different length.
Picture OtherPicture() {
  Picture p = BusyPicture();
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      p.ch[x][y] = static_cast<uint8_t>('a' + (x * 7 + y) % 26);
      p.fore[x][y] = static_cast<uint8_t>((x / 3 + y) % 8);
      p.back[x][y] = 0;
    }
  return p;
}

std::vector<std::string> TempFiles(const std::string& folder) {
  std::vector<std::string> temps;
  for (const std::string& name : ListHost(folder))
    if (name.rfind(pc::SaveTempPrefix, 0) == 0) temps.push_back(name);
  return temps;
}

// A process that saves two pictures in turn, as Save does, is killed at random moments: the
// file is always one of them whole, and the temporary file a killed save leaves is gone with
// the next save into the folder.
TEST(SaveFaults, KilledSaveLeavesTheOldOrTheNewFileWhole) {
  constexpr int Kills = 50, MaxDelayMicros = 20000;
  char tmpl[] = "/tmp/ansimal-kill-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, target = dir + "/bild.ans", dosTarget = "C:" + target;
  for (char& c : dosTarget)
    if (c == '/') c = '\\';
  pc::DosReset();
  const Picture pictures[2] = {BusyPicture(), OtherPicture()};
  std::string files[2];
  for (int i = 0; i < 2; i++) {
    PutIntoPlanes(pictures[i]);
    files[i] = EncodeAnsi();
  }
  ASSERT_NE(files[0].size(), files[1].size());
  ASSERT_EQ(WriteAnsi(dosTarget), pc::DosOk);

  // Saves completed by all children, counted where the parent sees them.
  auto* saves = static_cast<long*>(
      mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(saves, MAP_FAILED);
  *saves = 0;
  std::mt19937 random(1995);
  std::uniform_int_distribution<int> delay(0, MaxDelayMicros);
  int seen[2] = {0, 0}, leftBehind = 0;
  for (int k = 0; k < Kills; k++) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      alarm(30);
      for (int i = 0;; i ^= 1) {
        PutIntoPlanes(pictures[i]);
        if (WriteAnsi(dosTarget) == pc::DosOk) __atomic_add_fetch(saves, 1, __ATOMIC_RELAXED);
      }
    }
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << k;
    std::string now = ReadHost(target);
    bool whole = now == files[0] || now == files[1];
    EXPECT_TRUE(whole) << "kill " << k << ": " << now.size() << " bytes, neither picture";
    if (whole) seen[now == files[0] ? 0 : 1]++;
    size_t temps = TempFiles(dir).size();
    EXPECT_LE(temps, 1u) << "kill " << k << ": an earlier leftover was not removed";
    leftBehind += temps > 0;
  }
  EXPECT_GT(seen[0], 0) << "the kills fell between saves of both pictures";
  EXPECT_GT(seen[1], 0);
  ::testing::Test::RecordProperty("saves", static_cast<int>(*saves));
  ::testing::Test::RecordProperty("kills_that_left_a_temporary_file", leftBehind);
  munmap(saves, sizeof(long));
  PutIntoPlanes(pictures[1]);
  EXPECT_EQ(WriteAnsi(dosTarget), pc::DosOk);
  EXPECT_TRUE(ReadHost(target) == files[1]);
  EXPECT_EQ(ListHost(dir), std::vector<std::string>{"bild.ans"}) << "the last save tidied up";
  fs::remove_all(dir);
}

// --- Saves in place, where the folder takes no new file but the file may be written ---

namespace {

std::string DosPathOf(const std::string& host) {
  std::string dos = "C:" + host;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// A folder the saving user may not write in, holding a file that user may write: as root, a
// folder of root's and a file of nobody's, who saves; otherwise the user's own folder closed.
void MakeUnwritableFolder(const std::string& folder, const std::string& file,
                          const std::string& bytes) {
  fs::create_directory(folder);
  WriteHost(file, bytes);
  chmod(file.c_str(), 0644);
  if (geteuid() == 0) {
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
  } else {
    chmod(folder.c_str(), 0555);
  }
}

struct InPlace {
  const char* what;
  bool tinyDisk;     // 64 KB, filled up to the last 8 KB
  size_t oldBytes;   // of the file saved over
  bool busy;         // the new picture: the busy one, far larger than the space left, or a word
  int error;         // what the save reports
};

void RunInPlace(const InPlace& c, const std::string& base, int reasonFd) {
  PrivateMounts(reasonFd);
  std::string mnt = base + "/mnt";
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, c.tinyDisk ? "size=64k,mode=755" : "size=1m,mode=755") != 0)
    Refuse(reasonFd, "mount tmpfs");
  std::string art = mnt + "/art", target = art + "/bild.ans";
  std::string old(c.oldBytes, 'o');
  MakeUnwritableFolder(art, target, old);
  if (c.tinyDisk) FillDisk(mnt + "/filler", FreeOnTinyDisk);
  CanvasReset();
  if (c.busy) {
    PutIntoPlanes(BusyPicture());
  } else {
    CharPlane[0][0] = 'x';
  }
  std::string picture = EncodeAnsi();
  BecomeUser(reasonFd, Nobody, NoGroup, {});
  pc::DosReset();
  EXPECT_EQ(WriteAnsi(DosPathOf(target)), c.error) << c.what;
  EXPECT_TRUE(ReadHost(target) == (c.error == pc::DosOk ? picture : old))
      << c.what << ": " << ReadHost(target).size() << " bytes";
  EXPECT_EQ(ListHost(art), std::vector<std::string>{"bild.ans"}) << c.what;
}

}  // namespace

TEST(SaveFaults, InPlaceSaveReservesTheSpaceFirstAndEndsAtTheNewLength) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount file systems of its own";
  const InPlace cases[] = {
      {"a larger picture over a small file", false, 640, true, pc::DosOk},
      {"a word over a larger file", false, 12000, false, pc::DosOk},
      {"a disk without room for the new picture", true, 640, true, pc::DosDiskWriteError},
  };
  for (const InPlace& c : cases) {
    ChildResult r =
        RunInFreshFolder([&](const std::string& base, int fd) { RunInPlace(c, base, fd); });
    if (r.code == CouldNotIsolate) GTEST_SKIP() << "no mount namespace: " << r.reason;
    EXPECT_EQ(r.code, 0) << c.what << ": the child's failures are reported above it";
  }
}

// Nothing can make an overwrite in place whole at every moment; but a kill never leaves the file
// empty or cut short of both pictures, as cutting it first did.
TEST(SaveFaults, KilledInPlaceSaveNeverLeavesTheFileEmptyOrCut) {
  constexpr int Kills = 30, MaxDelayMicros = 20000;
  char tmpl[] = "/tmp/ansimal-inplace-kill-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string folder = std::string(tmpl) + "/art", target = folder + "/bild.ans";
  chmod(tmpl, 0755);
  const Picture pictures[2] = {BusyPicture(), OtherPicture()};
  std::string files[2];
  for (int i = 0; i < 2; i++) {
    PutIntoPlanes(pictures[i]);
    files[i] = EncodeAnsi();
  }
  MakeUnwritableFolder(folder, target, files[0]);
  size_t shorter = std::min(files[0].size(), files[1].size());
  std::mt19937 random(1995);
  std::uniform_int_distribution<int> delay(0, MaxDelayMicros);
  int whole = 0;
  for (int k = 0; k < Kills; k++) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      alarm(30);
      if (geteuid() == 0 && (setgid(NoGroup) != 0 || setuid(Nobody) != 0)) _exit(CouldNotIsolate);
      pc::DosReset();
      for (int i = 1;; i ^= 1) {
        PutIntoPlanes(pictures[i]);
        WriteAnsi(DosPathOf(target));
      }
    }
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child could not become nobody";
    std::string now = ReadHost(target);
    EXPECT_GE(now.size(), shorter) << "kill " << k;
    whole += now == files[0] || now == files[1];
  }
  EXPECT_EQ(ListHost(folder), std::vector<std::string>{"bild.ans"});
  ::testing::Test::RecordProperty("kills_that_left_a_whole_picture", whole);
  chmod(folder.c_str(), 0755);
  fs::remove_all(tmpl);
}

// --- The converter's outputs on a full disk ---

TEST(SaveFaults, ConverterOnAFullDiskKeepsEveryOldOutputWhole) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount file systems of its own";
  ChildResult r = RunInFreshFolder([](const std::string& base, int reasonFd) {
    PrivateMounts(reasonFd);
    std::string mnt = base + "/mnt";
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) Refuse(reasonFd, "mount tmpfs");
    PutIntoPlanes(BusyPicture());
    WriteHost(base + "/in.ans", EncodeAnsi());
    const char* outputs[] = {"out.ans", "out.txt", "out.png", "out.chr"};
    for (const char* out : outputs) WriteHost(mnt + "/" + out, OldFile);
    FillDisk(mnt + "/filler", 0);
    for (const char* out : outputs) {
      std::string in = std::string(out) == "out.chr" ? ANSIMAL_TEST_DIR "/textgen/fixtures/german.flf"
                                                     : base + "/in.ans";
      std::string command = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert " + in + " " +
                            mnt + "/" + out + " 2>/dev/null";
      int status = std::system(command.c_str());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
      EXPECT_TRUE(ReadHost(mnt + "/" + out) == OldFile) << out << ": the old output is untouched";
    }
    // A batch's new outputs, written without a name until they are flushed, leave none either.
    std::string batch = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert --to png --out-dir " + mnt +
                        " -j 2 " + base + "/in.ans " + base + "/in.ans 2>/dev/null";
    int status = std::system(batch.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "batch";
    EXPECT_EQ(ListHost(mnt), (std::vector<std::string>{"filler", "out.ans", "out.chr", "out.png",
                                                       "out.txt"}))
        << "no temporary file";
  });
  if (r.code == CouldNotIsolate) GTEST_SKIP() << "no mount namespace: " << r.reason;
  EXPECT_EQ(r.code, 0) << "the child's failures are reported above it";
}
