// DOS drives, folders, search, handles and safe saves over a folder tree each test builds in a
// fresh temporary folder, mapped as drive D:.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/host_file.h"
#include "pc/safe_save.h"
#include "support/host_files.h"

namespace fs = std::filesystem;

namespace {




// "NAME:attr" of every entry a search reports, sorted; error is what ended the search.
std::vector<std::string> Search(const std::string& mask, uint8_t attr, int* error = nullptr) {
  std::vector<std::string> seen;
  pc::DosSearch s;
  int e = pc::DosFindFirst(mask, attr, s);
  // DosFindFirst already fills s with the first hit, so the body runs before DosFindNext replaces
  // it. A mask that fails at once gives an empty list, with the error of DosFindFirst in e.
  for (; e == pc::DosOk; e = pc::DosFindNext(s)) {
    char hex[8];
    // Two hex digits after a colon: a plain file with attribute 0x20 becomes "NAME:20", a
    // read-only one "NAME:21".
    std::snprintf(hex, sizeof hex, ":%02X", s.Attr);
    seen.push_back(s.Name + hex);
  }
  if (error) *error = e;
  // Host folders list their entries in no fixed order, so results are compared sorted by byte.
  // That puts "..:10" before ".:10", because '.' (0x2E) is less than ':' (0x3A).
  std::sort(seen.begin(), seen.end());
  return seen;
}

// Probes the conversion with one character, the two UTF-8 bytes of a small u with diaeresis, which
// must become 0x81. Tests with such file names skip themselves when it does not.
bool TableLanded() { return pc::Utf8ToCp437("\xC3\xBC") == "\x81"; }

// Fixture that gives each test its own tree and a freshly reset DOS layer. After SetUp the current
// drive is C:, the host's root, so a test that uses paths without a drive letter has to select D:
// first.
class Dos : public ::testing::Test {
 protected:
  std::string Root;  // host folder mapped as D:

  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ansimal-dos-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Root = tmpl;
    fs::create_directories(Root + "/art/sub");
    fs::create_directories(Root + "/other");
    WriteHost(Root + "/art/file.ans", "hello");
    // The reset comes before the mapping because it drops drives mapped earlier; the other way
    // round D: would be gone.
    pc::DosReset();
    pc::DosMapDrive('D', Root);
  }

  void TearDown() override {
    // Drops the mapping before the tree goes, so that D: does not outlive the folder it stands
    // for.
    pc::DosReset();
    fs::remove_all(Root);
  }
};

// --- Drives and current folders ---

TEST_F(Dos, ResetMakesCTheHostRootWithTheHostsCurrentFolder) {
  // SetUp has just mapped D:, so this second reset also shows that a mapping does not survive: D:
  // has no current folder and cannot be selected.
  pc::DosReset();
  std::string cwd = fs::current_path().string();
  std::string expected = "C:" + cwd;
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(pc::DosCurrentDrive(), 'C');
  EXPECT_EQ(pc::DosCurrentDir(), expected);
  EXPECT_EQ(pc::DosCurrentDir('D'), "");
  EXPECT_EQ(pc::DosSetDrive('D'), pc::DosInvalidDrive);
  EXPECT_EQ(pc::DosSetDrive('A'), pc::DosInvalidDrive);
}

TEST_F(Dos, MappedDriveStartsAtItsRootAndCanBeSelectedAndRemoved) {
  EXPECT_EQ(pc::DosCurrentDir('D'), "D:\\");
  EXPECT_EQ(pc::DosSetDrive('d'), pc::DosOk);
  EXPECT_EQ(pc::DosCurrentDrive(), 'D');
  EXPECT_EQ(pc::DosCurrentDir(), "D:\\");
  // An empty host path removes the drive. D: is the current drive at this point, so the selection
  // has to fall back to C:.
  pc::DosMapDrive('D', "");
  EXPECT_EQ(pc::DosCurrentDrive(), 'C');
  EXPECT_EQ(pc::DosSetDrive('D'), pc::DosInvalidDrive);
  EXPECT_EQ(pc::DosSetDrive('E'), pc::DosInvalidDrive);
}

TEST_F(Dos, ChangeDirTable) {
  struct Case {
    const char* path;
    int error;
    const char* after;  // D:'s folder afterwards
  } cases[] = {
      {"D:\\other", pc::DosOk, "D:\\other"},
      {"\\other", pc::DosOk, "D:\\other"},
      {"sub", pc::DosOk, "D:\\art\\sub"},
      {"sub\\", pc::DosOk, "D:\\art\\sub"},
      {"d:sub", pc::DosOk, "D:\\art\\sub"},
      {"D:/art/sub", pc::DosOk, "D:\\art\\sub"},
      {"..", pc::DosOk, "D:\\"},
      {".", pc::DosOk, "D:\\art"},
      {"sub\\..\\..\\other", pc::DosOk, "D:\\other"},
      {"..\\..", pc::DosPathNotFound, "D:\\art"},
      {"\\..", pc::DosPathNotFound, "D:\\art"},
      {"missing", pc::DosPathNotFound, "D:\\art"},
      {"missing\\..", pc::DosPathNotFound, "D:\\art"},
      {"file.ans", pc::DosPathNotFound, "D:\\art"},
      {"", pc::DosPathNotFound, "D:\\art"},
      {"B:\\", pc::DosInvalidDrive, "D:\\art"},
  };
  ASSERT_EQ(pc::DosSetDrive('D'), pc::DosOk);
  for (const Case& c : cases) {
    // Puts every row back to the same start, since a successful change moves the folder. It is
    // asserted because the expectations after it mean nothing from another folder.
    ASSERT_EQ(pc::DosChangeDir("D:\\art"), pc::DosOk);
    EXPECT_EQ(pc::DosChangeDir(c.path), c.error) << c.path;
    EXPECT_EQ(pc::DosCurrentDir('D'), c.after) << c.path;
  }
}

TEST_F(Dos, ChangeDirWithADriveLetterChangesThatDrivesFolderOnly) {
  ASSERT_EQ(pc::DosSetDrive('D'), pc::DosOk);
  // The same host folder seen from C:, whose root is the host's root, so its path there contains
  // the whole of Root with backslashes.
  std::string cDir = "C:" + Root + "/art";
  std::replace(cDir.begin(), cDir.end(), '/', '\\');
  EXPECT_EQ(pc::DosChangeDir(cDir), pc::DosOk);
  // As in DOS, the drive letter in the path picks whose folder changes, not which drive is
  // current, so D: stays selected and stays at its root.
  EXPECT_EQ(pc::DosCurrentDrive(), 'D');
  EXPECT_EQ(pc::DosCurrentDir('C'), cDir);
  EXPECT_EQ(pc::DosCurrentDir('D'), "D:\\");
  // A relative path on C: now starts from there.
  std::string host;
  int e;
  ASSERT_TRUE(pc::DosHostPath("C:file.ans", host, e));
  EXPECT_EQ(host, Root + "/art/file.ans");
}

TEST_F(Dos, HostPathTable) {
  // The last part of a path may be missing, since a save can create it, but what comes before it
  // must be an existing folder. The root of D: maps to Root itself, without a slash at the end.
  struct Case {
    const char* dos;
    int error;
    const char* host;  // below Root
  } cases[] = {
      {"D:\\art\\file.ans", pc::DosOk, "/art/file.ans"},
      {"D:\\art\\new.ans", pc::DosOk, "/art/new.ans"},  // a file that may be created
      {"D:\\", pc::DosOk, ""},
      {"\\art\\.\\sub\\..\\file.ans", pc::DosOk, "/art/file.ans"},
      {"D:\\nope\\file.ans", pc::DosPathNotFound, ""},
      {"D:\\art\\file.ans\\x", pc::DosPathNotFound, ""},
      {"A:\\x", pc::DosInvalidDrive, ""},
  };
  ASSERT_EQ(pc::DosSetDrive('D'), pc::DosOk);
  for (const Case& c : cases) {
    std::string host;
    int e = -1;
    bool ok = pc::DosHostPath(c.dos, host, e);
    // The code is compared for successful rows as well, so DosHostPath has to store DosOk and not
    // just return true.
    EXPECT_EQ(e, c.error) << c.dos;
    EXPECT_EQ(ok, c.error == pc::DosOk) << c.dos;
    if (ok) {
      EXPECT_EQ(host, Root + c.host) << c.dos;
    }
  }
}

// --- Directory search ---

TEST(DosMask, MatchTable) {
  // Matching ignores case, also for letters above 0x7F, and a star runs across dots. Three rows
  // are special to DOS: "*.*" takes names without a dot, "ART.*" takes plain "art", and "*." takes
  // just the names without a dot. In "a*b*c" against "aXbYbZc" the first star takes X, the second
  // YbZ.
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.ans", "ART.ANS", true},
      {"*.ans", "art.ans", true},
      {"*.ANS", "art.ans", true},
      {"*.ans", "art.ansi", false},
      {"*.ans", "ans", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "a.b", true},
      {"*", "", true},
      {"ART.*", "art", true},
      {"*.", "README", true},
      {"*.", "a.b", false},
      {"?.ans", "a.ans", true},
      {"?.ans", "ab.ans", false},
      {"?.ans", ".ans", false},
      {"a*z", "abcz", true},
      {"a*z", "abczy", false},
      {"*x*", "longer name with x inside", true},
      {"a*b*c", "aXbYbZc", true},
      {"file.ans", "FILE.ANS", true},
      {"gr\x81" "n.*", "GR\x9A" "N.TXT", true},  // u and U with diaeresis
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::DosMaskMatches(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
}

TEST_F(Dos, SearchReportsDosAttributesAsTheMaskAsks) {
  std::string art = Root + "/art";
  WriteHost(art + "/ART.ANS", "12345678");
  WriteHost(art + "/NODOT", "");
  WriteHost(art + "/.hidden", "");
  WriteHost(art + "/ro.ans", "");
  chmod((art + "/ro.ans").c_str(), 0444);
  fs::create_directories(art + "/.hdir");
  chmod((art + "/sub").c_str(), 0555);  // an unwritable folder is still a plain folder
  // The search lists a FIFO like an ordinary file, with attribute 20, although DosOpen refuses to
  // open one.
  ASSERT_EQ(mkfifo((art + "/fifo").c_str(), 0644), 0);

  constexpr uint8_t All = pc::AttrHidden | pc::AttrSystem | pc::AttrDirectory;
  // The attribute argument adds kinds of entries and filters nothing out: plain files come with
  // every value. A hidden folder needs both bits, so .hdir is missing when AttrHidden or
  // AttrDirectory is given alone. The reported bytes are sums: .hdir is 0x10 + 0x02 = 12, .hidden
  // is 0x20 + 0x02 = 22, ro.ans is 0x20 + 0x01 = 21.
  struct Case {
    const char* mask;
    uint8_t attr;
    std::vector<std::string> seen;
  } cases[] = {
      {"D:\\art\\*.*", 0,
       {"ART.ANS:20", "NODOT:20", "fifo:20", "file.ans:20", "ro.ans:21"}},
      {"D:\\art\\*.*", All,
       {"..:10", ".:10", ".hdir:12", ".hidden:22", "ART.ANS:20", "NODOT:20", "fifo:20",
        "file.ans:20", "ro.ans:21", "sub:10"}},
      {"D:\\art\\*", pc::AttrDirectory,
       {"..:10", ".:10", "ART.ANS:20", "NODOT:20", "fifo:20", "file.ans:20", "ro.ans:21",
        "sub:10"}},
      {"D:\\art\\*", pc::AttrHidden, {".hidden:22", "ART.ANS:20", "NODOT:20", "fifo:20",
                                      "file.ans:20", "ro.ans:21"}},
      {"D:\\art\\*.ans", pc::AttrDirectory, {"ART.ANS:20", "file.ans:20", "ro.ans:21"}},
      {"D:\\*.*", All, {"art:10", "other:10"}},  // no "." or ".." at a drive's root
      {"D:\\art\\s?b", pc::AttrDirectory, {"sub:10"}},
  };
  for (const Case& c : cases) {
    int e;
    EXPECT_EQ(Search(c.mask, c.attr, &e), c.seen) << c.mask;
    // Running out of entries is the normal end of a search, also after hits, so this code alone
    // does not mean that nothing was found.
    EXPECT_EQ(e, pc::DosNoMoreFiles) << c.mask;
  }
  chmod((art + "/sub").c_str(), 0755);
}

TEST_F(Dos, SearchIsRelativeToTheCurrentFolderAndReportsSize) {
  WriteHost(Root + "/art/ART.ANS", "12345678");
  ASSERT_EQ(pc::DosSetDrive('D'), pc::DosOk);
  ASSERT_EQ(pc::DosChangeDir("art"), pc::DosOk);
  pc::DosSearch s;
  // Neither drive nor folder is given, so the mask is looked up in D:'s current folder. The
  // file.ans that SetUp made there does not match, which leaves one hit.
  ASSERT_EQ(pc::DosFindFirst("ART.*", 0, s), pc::DosOk);
  EXPECT_EQ(s.Name, "ART.ANS");
  EXPECT_EQ(s.HostName, "ART.ANS");
  EXPECT_EQ(s.Size, 8u);
  EXPECT_EQ(pc::DosFindNext(s), pc::DosNoMoreFiles);
}

TEST_F(Dos, SearchErrors) {
  // A missing folder, or a file in a folder's place, is DosPathNotFound. An existing folder
  // without a match is DosNoMoreFiles, the same code that ends a successful search.
  struct Case {
    const char* mask;
    int error;
  } cases[] = {
      {"D:\\nope\\*.*", pc::DosPathNotFound},
      {"D:\\art\\file.ans\\*.*", pc::DosPathNotFound},
      {"D:\\art\\*.xyz", pc::DosNoMoreFiles},
      {"B:\\*.*", pc::DosInvalidDrive},
  };
  for (const Case& c : cases) {
    pc::DosSearch s;
    EXPECT_EQ(pc::DosFindFirst(c.mask, pc::AttrDirectory, s), c.error) << c.mask;
  }
}

TEST_F(Dos, SearchesRunSideBySideAndCloseEarly) {
  // Each DosSearch keeps its own place, so using up b must not move a. The root of D: holds art
  // and other, hence one more hit for a after the first; which of them comes first is up to the
  // host, so the names are just required to differ.
  pc::DosSearch a, b;
  ASSERT_EQ(pc::DosFindFirst("D:\\*.*", pc::AttrDirectory, a), pc::DosOk);
  ASSERT_EQ(pc::DosFindFirst("D:\\art\\*.ans", 0, b), pc::DosOk);
  EXPECT_EQ(b.Name, "file.ans");
  std::string first = a.Name;
  ASSERT_EQ(pc::DosFindNext(a), pc::DosOk);
  EXPECT_NE(a.Name, first);
  EXPECT_EQ(pc::DosFindNext(b), pc::DosNoMoreFiles);
  pc::DosFindClose(a);
  // A closed search may still be asked for more; it answers as one that has ended.
  EXPECT_EQ(pc::DosFindNext(a), pc::DosNoMoreFiles);
}

TEST_F(Dos, NameWithUmlautIsListedInCodePage437AndOpens) {
  if (!TableLanded()) GTEST_SKIP() << "needs the full code page 437 table";
  WriteHost(Root + "/art/gr\xC3\xBC\xC3\x9F.ans", "umlaut");
  // The two special letters take two bytes each in the host's UTF-8 and one byte each on the DOS
  // side, 0x81 and 0xE1.
  EXPECT_EQ(Search("D:\\art\\gr*", 0), std::vector<std::string>{"gr\x81\xE1.ans:20"});
  int h;
  // The listed name has to lead back to the UTF-8 name on the host, otherwise a file could be seen
  // but not opened.
  ASSERT_EQ(pc::DosOpen("D:\\art\\gr\x81\xE1.ans", pc::OpenRead, h), pc::DosOk);
  EXPECT_EQ(pc::DosClose(h), pc::DosOk);
}

TEST_F(Dos, NameWithACharacterTheCodePageLacksIsListedWithQuestionMarkAndStillOpens) {
  if (!TableLanded()) GTEST_SKIP() << "needs the full code page 437 table";
  // The literal is split because d is a hex digit: written in one piece, it would be read as part
  // of the \xAC escape.
  fs::create_directories(Root + "/\xE2\x82\xAC" "dir");  // euro sign
  WriteHost(Root + "/\xE2\x82\xAC" "dir/price \xE2\x82\xAC.ans", "euro");
  EXPECT_EQ(Search("D:\\*.*", pc::AttrDirectory),
            (std::vector<std::string>{"?dir:10", "art:10", "other:10"}));
  // The question mark is no wildcard here. It stands for the name as the search lists it, and it
  // is accepted because just one folder in the root is listed as "?dir".
  EXPECT_EQ(pc::DosChangeDir("D:\\?dir"), pc::DosOk);
  EXPECT_EQ(pc::DosCurrentDir('D'), "D:\\?dir");
  int h;
  // Both the folder and the file in this path have to be found by their listed names, so the
  // lookup is needed at every level and not just for the last part.
  ASSERT_EQ(pc::DosOpen("D:\\?dir\\price ?.ans", pc::OpenRead, h), pc::DosOk);
  char buf[8];
  uint32_t got;
  ASSERT_EQ(pc::DosRead(h, buf, sizeof buf, got), pc::DosOk);
  EXPECT_EQ(std::string(buf, got), "euro");
  EXPECT_EQ(pc::DosClose(h), pc::DosOk);
}

TEST_F(Dos, LongHostNamesAreKeptWhole) {
  // The name is far beyond eight letters and three, and has spaces; it has to be listed and found
  // uncut.
  std::string name = "a rather long name for an ANSI drawing.ans";
  WriteHost(Root + "/other/" + name, "x");
  EXPECT_EQ(Search("D:\\other\\*.ans", 0), std::vector<std::string>{name + ":20"});
  EXPECT_TRUE(pc::DosIsRegularFile("D:\\other\\" + name));
}

// --- Files by handle ---

TEST_F(Dos, CreateWriteReadBack) {
  int h;
  ASSERT_EQ(pc::DosCreate("D:\\art\\new.ans", h), pc::DosOk);
  EXPECT_GE(h, pc::FirstHandle);
  // 0x1A marks the end of text in DOS files, but at this level it is a byte like the others: it is
  // written, counted and read back.
  ASSERT_EQ(pc::DosWrite(h, "abc\x1A", 4), pc::DosOk);
  ASSERT_EQ(pc::DosClose(h), pc::DosOk);
  EXPECT_EQ(ReadHost(Root + "/art/new.ans"), "abc\x1A");

  ASSERT_EQ(pc::DosOpen("D:\\art\\new.ans", pc::OpenRead, h), pc::DosOk);
  char buf[16];
  uint32_t got;
  ASSERT_EQ(pc::DosRead(h, buf, sizeof buf, got), pc::DosOk);
  EXPECT_EQ(std::string(buf, got), "abc\x1A");
  // Reading at the end of the file is a success with a count of 0, which is how a caller's read
  // loop knows it is done.
  ASSERT_EQ(pc::DosRead(h, buf, sizeof buf, got), pc::DosOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(pc::DosWrite(h, "x", 1), pc::DosAccessDenied);
  ASSERT_EQ(pc::DosClose(h), pc::DosOk);
  // The first close frees the handle, so closing it again is reported as an invalid handle.
  EXPECT_EQ(pc::DosClose(h), pc::DosInvalidHandle);

  // Creating again empties it.
  ASSERT_EQ(pc::DosCreate("D:\\art\\new.ans", h), pc::DosOk);
  ASSERT_EQ(pc::DosClose(h), pc::DosOk);
  EXPECT_EQ(ReadHost(Root + "/art/new.ans"), "");
}

TEST_F(Dos, WriteOfZeroBytesCutsTheFileThere) {
  int h;
  ASSERT_EQ(pc::DosOpen("D:\\art\\file.ans", pc::OpenReadWrite, h), pc::DosOk);
  char buf[2];
  uint32_t got;
  ASSERT_EQ(pc::DosRead(h, buf, 2, got), pc::DosOk);
  // Reading two bytes left the file position at 2, and a DOS write of length zero ends the file at
  // the current position, so "hello" is cut to "he".
  ASSERT_EQ(pc::DosWrite(h, buf, 0), pc::DosOk);
  ASSERT_EQ(pc::DosClose(h), pc::DosOk);
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "he");
}

TEST_F(Dos, OpenErrorsAndNothingHangs) {
  // A plain open of a FIFO waits until something opens the other end. The calls below must refuse
  // it at once, or the test would never finish.
  ASSERT_EQ(mkfifo((Root + "/art/fifo").c_str(), 0644), 0);
  enum Call { Open, Create };
  // What decides between the codes: a missing last part is DosFileNotFound, a missing folder or a
  // file used as one is DosPathNotFound, and something that exists but is no regular file is
  // DosAccessDenied. The mode is not used in the rows for Create.
  struct Case {
    Call call;
    const char* path;
    int mode;
    int error;
  } cases[] = {
      {Open, "D:\\art\\missing.ans", pc::OpenRead, pc::DosFileNotFound},
      {Open, "D:\\nope\\file.ans", pc::OpenRead, pc::DosPathNotFound},
      {Create, "D:\\nope\\file.ans", 0, pc::DosPathNotFound},
      {Open, "D:\\art\\file.ans\\x", pc::OpenRead, pc::DosPathNotFound},
      {Open, "D:\\art\\sub", pc::OpenRead, pc::DosAccessDenied},
      {Open, "D:\\art\\sub", pc::OpenWrite, pc::DosAccessDenied},
      {Create, "D:\\art\\sub", 0, pc::DosAccessDenied},
      {Open, "D:\\art\\fifo", pc::OpenRead, pc::DosAccessDenied},
      {Open, "D:\\art\\fifo", pc::OpenWrite, pc::DosAccessDenied},
      {Create, "D:\\art\\fifo", 0, pc::DosAccessDenied},
      {Open, "C:\\dev\\null", pc::OpenRead, pc::DosAccessDenied},
      {Open, "B:\\file.ans", pc::OpenRead, pc::DosInvalidDrive},
  };
  for (const Case& c : cases) {
    int h = -1;
    int e = c.call == Open ? pc::DosOpen(c.path, c.mode, h) : pc::DosCreate(c.path, h);
    EXPECT_EQ(e, c.error) << c.path;
    // Gives the handle back if a row opens against expectation, so that one failure does not use
    // up the table for the rows after it.
    if (e == pc::DosOk) pc::DosClose(h);
  }
  // A refused DosCreate must not have made the missing folder on its way.
  EXPECT_FALSE(fs::exists(Root + "/nope"));
}

TEST_F(Dos, BadHandlesAndWrongDirection) {
  char buf[4];
  uint32_t got;
  // Below zero, below the first file handle, the first one while nothing is open, and one past the
  // end of the table.
  for (int bad : {-1, 0, 4, pc::FirstHandle, pc::FirstHandle + pc::MaxHandles}) {
    EXPECT_EQ(pc::DosRead(bad, buf, 4, got), pc::DosInvalidHandle) << bad;
    EXPECT_EQ(pc::DosWrite(bad, buf, 4), pc::DosInvalidHandle) << bad;
    EXPECT_EQ(pc::DosClose(bad), pc::DosInvalidHandle) << bad;
  }
  int h;
  ASSERT_EQ(pc::DosOpen("D:\\art\\file.ans", pc::OpenWrite, h), pc::DosOk);
  // A good handle used in the wrong direction gives DosAccessDenied, which tells it apart from a
  // bad handle.
  EXPECT_EQ(pc::DosRead(h, buf, 4, got), pc::DosAccessDenied);
  EXPECT_EQ(pc::DosClose(h), pc::DosOk);
}

TEST_F(Dos, HandleTableRunsOutWithTooManyOpenFiles) {
  std::vector<int> handles;
  for (int i = 0; i < pc::MaxHandles; i++) {
    int h;
    ASSERT_EQ(pc::DosOpen("D:\\art\\file.ans", pc::OpenRead, h), pc::DosOk);
    handles.push_back(h);
  }
  int h;
  EXPECT_EQ(pc::DosOpen("D:\\art\\file.ans", pc::OpenRead, h), pc::DosTooManyOpenFiles);
  // Frees a slot in the middle of the full table. The next open has to succeed and return that
  // very number, as no other slot is free.
  EXPECT_EQ(pc::DosClose(handles[3]), pc::DosOk);
  EXPECT_EQ(pc::DosOpen("D:\\art\\file.ans", pc::OpenRead, h), pc::DosOk);
  EXPECT_EQ(h, handles[3]);
}

// Writes beyond a file-size limit fail (SIGXFSZ ignored), as on a full disk.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is set, since by default SIGXFSZ ends the process. Just
  // the soft limit is lowered: the hard one stays, so the destructor may raise the limit again
  // without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    old_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lim = saved_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  // Undoes the constructor in reverse, so the signal's old handling returns when writes are no
  // longer limited. Both settings belong to the whole process, so an object should live only
  // around the write it is meant for.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_;
  sighandler_t old_;
};

TEST_F(Dos, ShortWriteIsDiskWriteError) {
  int h;
  ASSERT_EQ(pc::DosCreate("D:\\art\\big.ans", h), pc::DosOk);
  std::string bytes(8192, 'x');
  {
    // With 8192 bytes to write and room for 4096, the host takes the first half and reports a
    // short count. DosWrite has to treat that as an error, not as success.
    FileSizeLimit limit(4096);
    EXPECT_EQ(pc::DosWrite(h, bytes.data(), static_cast<uint32_t>(bytes.size())),
              pc::DosDiskWriteError);
  }
  // The failed write leaves the handle open, and it still has to be closed by the caller.
  EXPECT_EQ(pc::DosClose(h), pc::DosOk);
}

TEST_F(Dos, RegularFileAndReadableTable) {
  ASSERT_EQ(mkfifo((Root + "/art/fifo").c_str(), 0644), 0);
  // A relative link target counts from the link's own folder, so this one leads to art/file.ans;
  // the next one leads to a name that does not exist.
  fs::create_symlink("file.ans", Root + "/art/link.ans");
  fs::create_symlink("gone.ans", Root + "/art/dangling.ans");
  // Links are judged by what they lead to. C:\dev\null is the host's device, reachable because C:
  // is the host's root; it is no regular file and so does not count as readable either.
  struct Case {
    const char* path;
    bool regular, readable;
  } cases[] = {
      {"D:\\art\\file.ans", true, true},   {"D:\\art\\link.ans", true, true},
      {"D:\\art\\dangling.ans", false, false}, {"D:\\art\\sub", false, false},
      {"D:\\art\\fifo", false, false},     {"D:\\art\\missing", false, false},
      {"D:\\nope\\file.ans", false, false}, {"C:\\dev\\null", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::DosIsRegularFile(c.path), c.regular) << c.path;
    EXPECT_EQ(pc::DosCanRead(c.path), c.readable) << c.path;
  }
}

// --- Safe saves ---

TEST_F(Dos, SaveReplacesContentKeepsPermissionsAndLeavesNoTempFile) {
  std::string target = Root + "/art/file.ans";
  // The set-group-ID and sticky bits with the rest: the owner may set both on a file of its group.
  for (mode_t mode : {mode_t{0640}, mode_t{02750}, mode_t{01644}, mode_t{03755}}) {
    // Each round saves over the result of the one before, so a mode is set anew and must survive
    // the whole replacement of the file's content.
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    EXPECT_EQ(pc::DosSaveFile("D:\\art\\file.ans", "new content"), pc::DosOk);
    EXPECT_EQ(ReadHost(target), "new content");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // 07777 cuts off the file type and keeps the permissions with the set-user-ID, set-group-ID
    // and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ListHost(Root + "/art"), (std::vector<std::string>{"file.ans", "sub"}));
  }
}

TEST_F(Dos, SaveCreatesANewFileWithTheUsualPermissions) {
  // The mask is fixed so that the expected mode is known: 0666 without 022 is 0644. The old mask
  // is put back before the checks, because it holds for the whole process and an ASSERT may leave
  // the test.
  mode_t mask = umask(022);
  EXPECT_EQ(pc::DosSaveFile("D:\\other\\new.ans", ""), pc::DosOk);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat((Root + "/other/new.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(ListHost(Root + "/other"), std::vector<std::string>{"new.ans"});
}

// Whatever umask the process started with, the machine's start leaves new files to their owner.
TEST_F(Dos, AfterTheMachineStartsANewFileIsReadableAndWritableByItsOwner) {
  pc::ResetMachine();
  // Mapped after ResetMachine, so that D: is there for the save whatever the start does with the
  // drives.
  pc::DosMapDrive('D', Root);
  EXPECT_EQ(pc::DosSaveFile("D:\\other\\new.ans", "x"), pc::DosOk);
  struct stat st;
  ASSERT_EQ(stat((Root + "/other/new.ans").c_str(), &st), 0);
  // Checks the owner's bits alone, since those of the group and of others may differ with the mask
  // in force.
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

TEST_F(Dos, SaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
  fs::create_symlink("../art/file.ans", Root + "/other/link.ans");
  EXPECT_EQ(pc::DosSaveFile("D:\\other\\link.ans", "through the link"), pc::DosOk);
  // Renaming a new file onto link.ans would put a plain file in the link's place. The save
  // therefore has to find the target first and replace that, and neither folder may keep a
  // temporary file.
  EXPECT_TRUE(fs::is_symlink(Root + "/other/link.ans"));
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "through the link");
  EXPECT_EQ(ListHost(Root + "/other"), std::vector<std::string>{"link.ans"});
  EXPECT_EQ(ListHost(Root + "/art"), (std::vector<std::string>{"file.ans", "sub"}));
}

// The editor's save follows the kernel's rule for links in a sticky folder everybody may
// write into: another user's link there does not lead the save onto a file of this user.
TEST_F(Dos, SaveThroughAnotherUsersLinkInAStickyFolderIsRefused) {
  fs::create_directories(Root + "/shared");
  // Set with chmod, because the mode of a newly created folder is cut by the umask.
  ASSERT_EQ(chmod((Root + "/shared").c_str(), 01777), 0);
  fs::create_symlink("../art/file.ans", Root + "/shared/link.ans");
  // lchown changes the owner of the link itself and not of file.ans behind it. Giving an entry to
  // another user takes root, so without it the situation cannot be built and the test is skipped.
  if (geteuid() != 0 || lchown((Root + "/shared/link.ans").c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "needs root to plant a link of another user";
  EXPECT_EQ(pc::DosSaveFile("D:\\shared\\link.ans", "planted"), pc::DosAccessDenied);
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "hello");
  EXPECT_TRUE(fs::is_symlink(Root + "/shared/link.ans"));
  // The same link with the sticky bit gone: the refusal depends on the folder's bit together with
  // the link's owner, not on the owner alone.
  ASSERT_EQ(chmod((Root + "/shared").c_str(), 0777), 0);  // not sticky: followed
  EXPECT_EQ(pc::DosSaveFile("D:\\shared\\link.ans", "followed"), pc::DosOk);
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "followed");
}

TEST_F(Dos, FailingSaveLeavesEverythingAsItWas) {
  std::string ro = Root + "/art/ro.ans";
  WriteHost(ro, "keep");
  // Replacing a file by a rename asks for write permission on the folder, not on the file, so the
  // save itself has to respect the 0444 of the old file.
  chmod(ro.c_str(), 0444);
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"D:\\nope\\file.ans", pc::DosPathNotFound},
      {"D:\\art\\sub", pc::DosAccessDenied},
      {"D:\\art\\ro.ans", pc::DosAccessDenied},
      {"B:\\file.ans", pc::DosInvalidDrive},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::DosSaveFile(c.path, "lost"), c.error) << c.path;
  EXPECT_EQ(ReadHost(ro), "keep");
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "hello");
  // The listings show that nothing was left behind: no folder "nope" in the root, and no temporary
  // file beside the targets or inside sub.
  EXPECT_EQ(ListHost(Root), (std::vector<std::string>{"art", "other"}));
  EXPECT_EQ(ListHost(Root + "/art"), (std::vector<std::string>{"file.ans", "ro.ans", "sub"}));
  EXPECT_TRUE(ListHost(Root + "/art/sub").empty());
}

TEST_F(Dos, SaveThatRunsOutOfSpaceKeepsTheOldFileAndNoTempFile) {
  std::string bytes(8192, 'x');
  {
    FileSizeLimit limit(4096);
    // The new content breaks off at 4096 of its 8192 bytes. The old file is still whole, because
    // its name is not touched before the new bytes are all written.
    EXPECT_EQ(pc::DosSaveFile("D:\\art\\file.ans", bytes), pc::DosDiskWriteError);
  }
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "hello");
  EXPECT_EQ(ListHost(Root + "/art"), (std::vector<std::string>{"file.ans", "sub"}));
}

// A save in progress locks its temporary file; one without the lock was left by a killed editor.
TEST_F(Dos, SaveRemovesStaleTempFilesOfAKilledEditorOnly) {
  std::string art = Root + "/art/";
  WriteHost(art + ".ansimal-save-OLD123", "stale");
  WriteHost(art + ".ansimal-save-NEW123", "in use");
  WriteHost(art + ".ansimal-save-GONE12", "just killed");
  // flock ties the lock to this open file, so the save, which has to open the file for itself,
  // meets the lock even though it runs in the same process.
  int inUse = open((art + ".ansimal-save-NEW123").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(inUse, LOCK_EX), 0);
  fs::create_directories(art + ".ansimal-save-DIR123");
  // Only OLD123 and the folder get an old date. GONE12 stays fresh and has to go as well, so it is
  // the missing lock that decides, not the age; the folder stays in spite of its fitting name and
  // its date.
  timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimes((art + ".ansimal-save-OLD123").c_str(), old);
  utimes((art + ".ansimal-save-DIR123").c_str(), old);
  EXPECT_EQ(pc::DosSaveFile("D:\\art\\file.ans", "saved"), pc::DosOk);
  // Closing releases the lock, so it must not happen before the save has looked at the leftovers.
  close(inUse);
  EXPECT_EQ(ListHost(Root + "/art"),
            (std::vector<std::string>{".ansimal-save-DIR123", ".ansimal-save-NEW123", "file.ans",
                                      "sub"}));
}

// Saves from several processes into one folder at once (a converter's workers, two editors):
// none may take another's fresh temporary file for stale and remove it under it.
TEST_F(Dos, SavesFromManyProcessesIntoOneFolderAllSucceed) {
  constexpr int Processes = 8, SavesEach = 120;
  // Counts file.ans and sub, so the final listing must have 2 + 8 * 120 = 962 entries. A temporary
  // file left over or a lost save would change the number.
  size_t before = ListHost(Root + "/art").size();
  std::vector<pid_t> pids;
  for (int p = 0; p < Processes; p++) {
    pid_t pid = fork();
    if (pid < 0) GTEST_SKIP() << "no second process can be started here";
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < SavesEach; i++)
        failed += pc::HostSaveFile(Root + "/art/f" + std::to_string(p) + "-" + std::to_string(i), "x") != pc::DosOk;
      // _exit ends the child without running the rest of the test program; a child that returned
      // from here would go on to TearDown and delete the tree under the others. The exit code
      // carries the result to the parent.
      _exit(failed ? 1 : 0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = -1;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no valid exit code, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process saw a save fail";
  }
  EXPECT_EQ(ListHost(Root + "/art").size(), before + Processes * SavesEach);  // and no temporary file
}

// A batch's grouped saves: no old file changes and no new one appears until the group is
// finished; then each is whole with the usual permissions, and one that cannot be put in
// place is reported alone, no temporary file left and what stood there untouched.
TEST_F(Dos, GroupedSavesAppearWholeAtTheFinishAndReportEachFailure) {
#ifndef __linux__
  GTEST_SKIP() << "saves are grouped only where the host's locks keep a waiting file";
#endif
  std::string art = Root + "/art/";
  // From here on HostSaveFile prepares the file and leaves the placing to the finish. Its DosOk
  // means that the save was taken into the group, not that the file is in place.
  pc::GroupSavesPerProcess(true);
  EXPECT_EQ(pc::HostSaveFile(art + "file.ans", "replaced"), pc::DosOk);
  EXPECT_EQ(pc::HostSaveFile(art + "new.ans", "created"), pc::DosOk);
  EXPECT_EQ(pc::HostSaveFile(art + "late.ans", "blocked"), pc::DosOk);
  EXPECT_EQ(pc::GroupedSavesPending(), 3u);
  EXPECT_EQ(ReadHost(art + "file.ans"), "hello");
  EXPECT_FALSE(fs::exists(art + "new.ans"));
  // A folder cannot be replaced by a file, so this one of the three cannot be placed. The folder
  // inside shows later that what stood there was left alone.
  fs::create_directories(art + "late.ans/inside");  // a folder took the name meanwhile
  std::vector<pc::GroupedSaveFailure> failed = pc::FinishGroupedSaves();
  // Grouping holds for the whole process, so it is turned off before the ASSERT below can leave
  // the test.
  pc::GroupSavesPerProcess(false);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].HostPath, art + "late.ans");
  EXPECT_EQ(failed[0].Error, pc::DosFileExists);
  EXPECT_EQ(pc::GroupedSavesPending(), 0u);
  EXPECT_EQ(ReadHost(art + "file.ans"), "replaced");
  EXPECT_EQ(ReadHost(art + "new.ans"), "created");
  // The mask can be read only by setting one, so it is set to 0 and at once put back.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(art + "new.ans").permissions(), static_cast<fs::perms>(0666 & ~mask));
  EXPECT_EQ(ListHost(Root + "/art"), (std::vector<std::string>{"file.ans", "late.ans", "new.ans", "sub"}));
  EXPECT_TRUE(fs::exists(art + "late.ans/inside"));
}

namespace {
// Filled by RecordSaveStep and read by UnflushedPlacings. It has to be global because the watcher
// is a plain function without a place for state, and it keeps its entries until a test clears it.
std::vector<std::pair<pc::SaveStep, std::string>> SaveSteps;
void RecordSaveStep(pc::SaveStep step, const std::string& path) { SaveSteps.push_back({step, path}); }

// What was put in place without its bytes flushed first (by itself, or with its file system)
// or without its folder flushed after (by itself, or with its file system), one line each; and
// how many were put in place.
std::string UnflushedPlacings(int& placed) {
  std::string wrong;
  // flushed holds the files whose bytes are already on disk, waiting those put in place whose
  // folder entry is not yet. FlushFile, PutInPlace and FlushFolder in this order give an empty
  // result; without the first step the file is reported as placed unflushed.
  std::vector<std::string> flushed, waiting;  // since the last flush of a folder
  bool all = false;
  placed = 0;
  for (const auto& [step, path] : SaveSteps) {
    switch (step) {
      case pc::SaveStep::FlushFile: flushed.push_back(path); break;
      case pc::SaveStep::FlushFileSystem:  // the folders too
        // Flushing the file system covers the bytes of files not yet placed and also the folder
        // entries of those placed before, so it sets one state and clears the other.
        all = true;
        waiting.clear();
        break;
      case pc::SaveStep::PutInPlace:
        placed++;
        if (!all && std::find(flushed.begin(), flushed.end(), path) == flushed.end())
          wrong += "placed unflushed: " + path + "\n";
        waiting.push_back(path);
        break;
      case pc::SaveStep::FlushFolder:
        // Ends a round: the entries placed so far are on disk, and the next placing needs a flush
        // of its own. The path of the folder is not compared, which suits saves that go into a
        // single folder.
        flushed.clear(), waiting.clear(), all = false;
        break;
    }
  }
  // What still waits at the end of the steps was placed without a folder flush after it.
  for (const std::string& path : waiting) wrong += "folder not flushed after: " + path + "\n";
  return wrong;
}
}  // namespace

TEST_F(Dos, EverySaveFlushesItsFileBeforeItIsPutInPlaceAndItsFolderAfter) {
  std::string art = Root + "/art/";
  pc::WatchSaveSteps(RecordSaveStep);
  int placed;
  // One name exists and the other does not, so both replacing and creating are watched.
  for (const char* name : {"file.ans", "new.ans"}) {
    SaveSteps.clear();
    EXPECT_EQ(pc::HostSaveFile(art + name, "saved"), pc::DosOk);
    EXPECT_EQ(UnflushedPlacings(placed), "") << name;
    EXPECT_EQ(placed, 1) << name;
  }
  SaveSteps.clear();
  pc::GroupSavesPerProcess(true);  // where saves are grouped: two in one group
  EXPECT_EQ(pc::HostSaveFile(art + "file.ans", "grouped"), pc::DosOk);
  EXPECT_EQ(pc::HostSaveFile(art + "newer.ans", "grouped too"), pc::DosOk);
  // Grouped files are put in place here at the latest, so the watcher has to stay registered until
  // this call has returned.
  EXPECT_TRUE(pc::FinishGroupedSaves().empty());
  pc::GroupSavesPerProcess(false);
  pc::WatchSaveSteps(nullptr);
  EXPECT_EQ(UnflushedPlacings(placed), "");
  EXPECT_EQ(placed, 2);
  EXPECT_EQ(ReadHost(art + "newer.ans"), "grouped too");
}

// A group handed over is placed behind the saves that follow, and its failures come with the
// next hand-over or the finish; a save of a file said to be missing that is there after all
// leaves that file as it was and fails alone.
TEST_F(Dos, GroupsPlacedBehindTheNextOnesReportTheirFailuresLater) {
#ifndef __linux__
  GTEST_SKIP() << "saves are grouped only where the host's locks keep a waiting file";
#endif
  std::string art = Root + "/art/";
  pc::GroupSavesPerProcess(true);
  EXPECT_EQ(pc::HostSaveNewFile(art + "one.ans", "first group"), pc::DosOk);
  // SetUp already made file.ans, so the promise of a new file is broken. DosOk is returned all the
  // same, as the conflict shows up when the group is placed.
  EXPECT_EQ(pc::HostSaveNewFile(art + "file.ans", "not missing after all"), pc::DosOk);
  EXPECT_TRUE(pc::PlaceGroupedSavesBehind().empty()) << "nothing was handed over before";
  // A group that was handed over no longer counts as pending, even if its files are not in place
  // yet.
  EXPECT_EQ(pc::GroupedSavesPending(), 0u);
  EXPECT_EQ(pc::HostSaveFile(art + "file.ans", "second group"), pc::DosOk);
  EXPECT_EQ(pc::HostSaveNewFile(art + "two.ans", "second group too"), pc::DosOk);
  // Returns what went wrong in the first group, so that group has been dealt with by now and
  // one.ans can be read below. The second save of file.ans is an ordinary replacement and is not
  // held up by the failed one.
  std::vector<pc::GroupedSaveFailure> failed = pc::PlaceGroupedSavesBehind();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].HostPath, art + "file.ans");
  EXPECT_EQ(failed[0].Error, pc::DosFileExists);
  EXPECT_EQ(ReadHost(art + "one.ans"), "first group");
  EXPECT_TRUE(pc::FinishGroupedSaves().empty());
  pc::GroupSavesPerProcess(false);
  EXPECT_EQ(ReadHost(art + "file.ans"), "second group");
  EXPECT_EQ(ReadHost(art + "two.ans"), "second group too");
  EXPECT_EQ(ListHost(Root + "/art"), (std::vector<std::string>{"file.ans", "one.ans", "sub", "two.ans"}));
}

// --- Names the host holds that code page 437 lists alike ---

// The C: path of a host path, as the DOS layer lists it.
std::string OnC(const std::string& host) {
  std::string dos = "C:" + pc::Utf8ToCp437(host);
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

TEST_F(Dos, NameListedLikeAnotherIsRefusedUnlessItsRowIsTied) {
  for (const char* name : {"кот.ans", "пёс.ans", "über.ans"}) WriteHost(Root + "/art/" + name, name);
  fs::create_directories(Root + "/Кино");
  fs::create_directories(Root + "/Лето");
  struct Case {
    const char* what;
    std::string dos;
    std::string tieDos, tieHost;  // tied first, when given
    int error;
    std::string host;  // below Root
  };
  // A tie counts for one listed name in one folder, however the path to it is spelled. The strings
  // with a byte 0 give their length, since the constructor would otherwise stop there: 15
  // characters, the zero and 5 more make 21, and the path cut short would name an existing file.
  const Case cases[] = {
      {"alike", "D:\\art\\???.ans", "", "", pc::DosNameAmbiguous, ""},
      {"alike, the second row tied", "D:\\art\\???.ans", "D:\\art\\???.ans", "пёс.ans", pc::DosOk,
       "/art/пёс.ans"},
      {"tied by another spelling", "D:\\art\\???.ans", "D:\\other\\..\\art\\???.ans", "кот.ans", pc::DosOk,
       "/art/кот.ans"},
      {"a tie of another listed name", "D:\\art\\???.ans", "D:\\art\\x.ans", "пёс.ans",
       pc::DosNameAmbiguous, ""},
      {"a tie in another folder", "D:\\art\\???.ans", "D:\\other\\???.ans", "пёс.ans",
       pc::DosNameAmbiguous, ""},
      {"alike folders on the way", "D:\\????\\neu.ans", "", "", pc::DosNameAmbiguous, ""},
      {"tied folder on the way", "D:\\????\\neu.ans", "D:\\????", "Лето", pc::DosOk,
       "/Лето/neu.ans"},
      {"listed once", "D:\\art\\\x81" "ber.ans", "", "", pc::DosOk, "/art/über.ans"},
      {"byte 0 after a name that exists", std::string("D:\\art\\file.ans\0K.ans", 21), "", "",
       pc::DosNameInvalid, ""},
      {"byte 0 in a folder", std::string("D:\\art\0\\file.ans", 16), "", "", pc::DosNameInvalid,
       ""},
  };
  for (const Case& c : cases) {
    // One tie is held at a time. This call replaces that of the row before, and with empty names
    // it removes it, so the rows do not depend on each other.
    pc::DosTieName(c.tieDos, c.tieHost);
    std::string host;
    int e = -1;
    bool ok = pc::DosHostPath(c.dos, host, e);
    EXPECT_EQ(e, c.error) << c.what;
    EXPECT_EQ(ok, c.error == pc::DosOk) << c.what;
    if (ok) {
      EXPECT_EQ(host, Root + c.host) << c.what;
    }
  }
  // A host path handed in (a file named at start) comes back as the same entry.
  for (std::string name : {"/art/пёс.ans", "/art/кот.ans", "/Лето/neu.ans", "/Кино"}) {
    std::string dos, host;
    int e;
    // Both Cyrillic files give the same DOS text, so the text alone cannot tell them apart. The
    // way back is therefore tried right after each conversion, before the next one.
    ASSERT_TRUE(pc::DosPathOfHost(Root + name, dos)) << name;
    EXPECT_TRUE(pc::DosHostPath(dos, host, e)) << name;
    EXPECT_EQ(host, Root + name);
  }
  pc::DosTieName("", "");
  // With the tie gone the same name is ambiguous again, and the save must refuse it rather than
  // choose; the contents read below show that neither file was written.
  EXPECT_EQ(pc::DosSaveFile("D:\\art\\???.ans", "lost"), pc::DosNameAmbiguous);
  EXPECT_EQ(pc::DosSaveFile(std::string("D:\\art\\file.ans\0K.ans", 21), "lost"),
            pc::DosNameInvalid);
  EXPECT_EQ(ReadHost(Root + "/art/file.ans"), "hello");
  EXPECT_EQ(ReadHost(Root + "/art/кот.ans"), "кот.ans");
  EXPECT_EQ(ReadHost(Root + "/art/пёс.ans"), "пёс.ans");
}

// Started in a folder beside one listed alike, the current folder is the one started in,
// whichever way a path comes through it; only a typed name that is ambiguous is refused.
TEST_F(Dos, CurrentFolderKeepsItsOwnHostNamesBesideASiblingListedAlike) {
  fs::create_directories(Root + "/Кино");
  fs::create_directories(Root + "/Лето");
  std::string old = fs::current_path();
  ASSERT_EQ(chdir((Root + "/Кино").c_str()), 0);
  // The reset takes over the folder the process is in at this moment. The process then goes back
  // at once, so the checks below rest on what the DOS layer has kept.
  pc::DosReset();
  ASSERT_EQ(chdir(old.c_str()), 0);
  std::string cwd = pc::DosCurrentDir();
  EXPECT_EQ(cwd, OnC(Root + "/Кино"));
  std::string host;
  int e;
  // The full path, a bare name, and a way out to the parent and in again. The last two question
  // mark forms fit both folders as text and still have to mean the folder that is current.
  for (const std::string& dos : {cwd + "\\neu.ans", std::string("neu.ans"), std::string("..\\????\\neu.ans")}) {
    EXPECT_TRUE(pc::DosHostPath(dos, host, e)) << dos;
    EXPECT_EQ(host, Root + "/Кино/neu.ans") << dos;
  }
  EXPECT_EQ(pc::DosSaveFile(cwd + "\\neu.ans", "here"), pc::DosOk);
  EXPECT_EQ(ReadHost(Root + "/Кино/neu.ans"), "here");
  EXPECT_TRUE(ListHost(Root + "/Лето").empty());
  EXPECT_EQ(pc::DosChangeDir(".."), pc::DosOk);
  EXPECT_EQ(pc::DosChangeDir("????"), pc::DosNameAmbiguous);
}

// --- The folder the program starts in ---

// Deeper than PATH_MAX, the folder stays current and works: it lists, opens and saves.
TEST_F(Dos, StartFolderDeeperThanPathMaxIsKeptAndNeverTheRoot) {
  const std::string part(200, 'd');
  // With a PATH_MAX of 4096 this is 20 + 2 = 22 levels. Each adds 201 bytes with its slash, 4422
  // in all, so the path is too long even without Root.
  constexpr int Depth = PATH_MAX / 200 + 2;
  std::string old = fs::current_path(), stray = "/ansimal-deep-start.ans";
  // This is where the save would end up if the start folder fell back to the host's root. It must
  // not exist beforehand, or the check below could not tell who made it.
  ASSERT_FALSE(fs::exists(stray));
  ASSERT_EQ(chdir(Root.c_str()), 0);
  for (int i = 0; i < Depth; i++) {
    ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
    // Goes down one level at a time, since a system call refuses a path longer than PATH_MAX. For
    // the same reason the files are reached by bare names.
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  WriteHost("here.ans", "deep");
  pc::DosReset();
  // The results are gathered first and checked after the process has gone back, so that no failing
  // check leaves it in the deep folder for the tests that follow.
  bool lost = pc::DosStartFolderLost();
  std::string cwd = pc::DosCurrentDir();
  int saved = pc::DosSaveFile(cwd + "\\ansimal-deep-start.ans", "saved deep");
  std::string savedBytes = ReadHost("ansimal-deep-start.ans");
  std::vector<std::string> listed = Search("*.ans", 0);
  bool readable = pc::DosCanRead("here.ans");
  ASSERT_EQ(chdir(old.c_str()), 0);
  EXPECT_FALSE(lost);
  EXPECT_EQ(cwd, OnC(Root) + [&] {
    std::string tail;
    for (int i = 0; i < Depth; i++) tail += "\\" + part;
    return tail;
  }());
  EXPECT_FALSE(fs::exists(stray)) << "saved into the host root";
  if (fs::exists(stray)) fs::remove(stray);
  EXPECT_EQ(saved, pc::DosOk);
  EXPECT_EQ(savedBytes, "saved deep");
  EXPECT_EQ(listed, (std::vector<std::string>{"ansimal-deep-start.ans:20", "here.ans:20"}));
  EXPECT_TRUE(readable);
  // Clears the deep folders here, so that TearDown has no path beyond PATH_MAX to deal with.
  EXPECT_EQ(std::system(("rm -rf " + Root + "/" + part).c_str()), 0);
}

TEST_F(Dos, StartFolderThatIsGoneIsReportedLost) {
  std::string old = fs::current_path(), gone = Root + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  // The process may stay in a folder that has been removed, but the folder has no path any more,
  // so the reset finds nothing to start from.
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  pc::DosReset();
  bool lost = pc::DosStartFolderLost();
  ASSERT_EQ(chdir(old.c_str()), 0);
  EXPECT_TRUE(lost);
  pc::DosReset();
  // The answer belongs to the last reset: started again from an existing folder, the loss is no
  // longer reported.
  EXPECT_FALSE(pc::DosStartFolderLost());
}

// --- What a save removes ---

// Only the exact names a save makes for itself, unlocked, are taken for leftovers; a user's
// own file that merely begins alike stays, however old.
TEST_F(Dos, SaveRemovesOnlyItsOwnTempFilesNeverAUsersLookAlike) {
  struct Case {
    const char* name;
    bool removed;
  };
  // A save's own name is the prefix and exactly six ASCII letters or digits. ABCDE has five,
  // ABCDEFG seven, AB.DEF six with a dot, and the name with the accented letter has six bytes of
  // which two are no ASCII. LINKED has the right form and is spared for another reason.
  const Case cases[] = {
      {".ansimal-save-Ab3xYz", true},       {".ansimal-save-notes.txt", false},
      {".ansimal-save-", false},            {".ansimal-save-ABCDE", false},
      {".ansimal-save-ABCDEFG", false},     {".ansimal-save-AB.DEF", false},
      {".ansimal-save-AB\xC3\xBC" "DE", false}, {".ansimal-save-LINKED", false},
  };
  std::string art = Root + "/art/";
  timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const Case& c : cases) {
    WriteHost(art + c.name, "the user's own");
    utimes((art + c.name).c_str(), old);
  }
  // A second hard link makes the file known under another name as well, which a save's temporary
  // file never is, so it has to stay.
  ASSERT_EQ(link((art + ".ansimal-save-LINKED").c_str(), (Root + "/other/keep").c_str()), 0);
  EXPECT_EQ(pc::DosSaveFile("D:\\art\\file.ans", "saved"), pc::DosOk);
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(art + c.name), c.removed) << c.name;
}

}  // namespace

TEST_F(Dos, HostPathsTurnIntoDosPathsOnCFirst) {
  // C: now lies inside D:, so a file in art can be named on both drives, and C: has to win.
  // /etc/passwd is on neither, because C: is no longer the host's root.
  pc::DosMapDrive('C', Root + "/art");
  std::string cwd = fs::current_path().string();
  struct Case {
    std::string host;
    bool found;
    const char* dos;
  } cases[] = {
      {Root + "/art/file.ans", true, "C:\\file.ans"},
      {Root + "/art", true, "C:\\"},
      {Root + "/art/", true, "C:\\"},
      {Root + "/art/sub/neu.ans", true, "C:\\sub\\neu.ans"},  // need not exist
      {Root + "/artig.ans", true, "D:\\artig.ans"},  // beside C:'s root, not in it
      {Root + "/other/x.ans", true, "D:\\other\\x.ans"},
      {"/etc/passwd", false, ""},
  };
  for (const Case& c : cases) {
    std::string dos;
    EXPECT_EQ(pc::DosPathOfHost(c.host, dos), c.found) << c.host;
    if (c.found) {
      EXPECT_EQ(dos, c.dos) << c.host;
    }
  }
  // Brings C: back to the host's root, so that the host's current folder lies on a drive again and
  // a relative host path can be expressed.
  pc::DosReset();
  std::string dos;
  ASSERT_TRUE(pc::DosPathOfHost("bild.ans", dos));  // from the host's current folder
  std::string expected = "C:" + cwd + "/bild.ans";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(dos, expected);
}
