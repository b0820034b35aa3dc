// The file dialog driven through its own loop on the headless machine, over folder trees made
// in a fresh temporary folder that drive D: stands for. What the lists show is read back from
// the framebuffer's console cells.
#include "files/file_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/font.h"
#include "hosts/headless/headless.h"
#include "pc/host.h"
#include "pc/mouse_driver.h"
#include "pc/speaker.h"
#include "pc/vga.h"
#include "ui/console.h"
#include "ui/graphics.h"

namespace hl = pc::headless;
namespace fs = std::filesystem;

namespace {
constexpr int FileCol = 25, DirCol = 41, FirstRow = 7, Rows = 7;
constexpr char Bs = 8;
const std::string DriveA = "\x10 LW A: \x11", DriveB = "\x10 LW B: \x11";
const std::string DriveC = "\x10 LW C: \x11", DriveD = "\x10 LW D: \x11";
using Shown = std::vector<std::string>;

int LastTone = 0;  // last frequency the speaker was switched on at
void RecordTone(int hz) {
  if (hz) LastTone = hz;
}

// --- Reading the screen ---

// The character whose 8x14 glyph the console cell shows in the list colour; printable ASCII
// wins a tie (blanks).
constexpr int TextColour = 14;
char ConsoleChar(int col, int row) {
  int left = (col - 1) * 8, top = (row - 1) * 14;
  for (int pass = 0; pass < 2; pass++)
    for (int c = 0; c < 256; c++) {
      bool printable = c >= 0x20 && c < 0x7F;
      if (printable != (pass == 0)) continue;
      bool same = true;
      for (int y = 0; y < 14 && same; y++)
        for (int x = 0; x < 8 && same; x++)
          same = ((pc::Font8x14[c][y] & (0x80 >> x)) != 0) ==
                 (pc::Vram[top + y][left + x] == TextColour);
      if (same) return static_cast<char>(c);
    }
  return '?';
}

std::string ConsoleText(int col, int row, int length = 12) {
  std::string s;
  for (int i = 0; i < length; i++) s += ConsoleChar(col + i, row);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The rows of a list that hold text.
Shown ListRows(int col) {
  Shown rows;
  for (int r = 0; r < Rows; r++) {
    std::string text = ConsoleText(col, FirstRow + r);
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

// 8x8 text drawn in a colour, as the path line is.
std::string GraphicsText(int x0, int y0, int colour, int length) {
  std::string s;
  for (int i = 0; i < length; i++) {
    for (int c = 0x20; c < 0x7F; c++) {
      bool same = true;
      for (int y = 0; y < 8 && same; y++)
        for (int x = 0; x < 8 && same; x++)
          same = ((pc::Font8x8[c][y] & (0x80 >> x)) != 0) ==
                 (pc::Vram[y0 + y][x0 + 8 * i + x] == colour);
      if (same) {
        s += static_cast<char>(c);
        break;
      }
    }
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// --- The script ---

void ClickName() { hl::Click(250, 62); }
void ClickOk() { hl::Click(340, 62); }
void ClickCancel() { hl::Click(400, 62); }
void ClickFile(int row) { hl::Click(230, 90 + 14 * row); }
void ClickDir(int row) { hl::Click(360, 90 + 14 * row); }
void Hold(int x, int y, int retraces) {
  hl::Move(x, y);
  hl::Wait(1);
  hl::Press();
  hl::Wait(retraces);
  hl::Release();
  hl::Wait(10);
}
void Keys(const std::string& keys) {
  for (char c : keys) hl::Key(static_cast<uint8_t>(c), 0);
}
// Clears the name text, which starts as the mask "*.ans".
void ClearName() { Keys(std::string(5, Bs)); }
void Settle() { hl::Wait(10); }
// The next events come after a dialog opened from now on is ready.
void SettleFromNow() {
  uint64_t now = pc::RetraceCount();
  if (hl::Cursor() < now) hl::Wait(now - hl::Cursor());
  Settle();
}

class FileDialogTest : public ::testing::Test {
 protected:
  std::string Root;  // host folder behind D:\ .

  void SetUp() override {
    hl::Start();
    pc::Host host = pc::CurrentHost();
    host.Tone = RecordTone;
    pc::InstallHost(host);
    LastTone = 0;
    ConsoleReset();
    CanvasReset();
    MakeCaretImage();
    char pattern[] = "/tmp/ansimal-dialog-XXXXXX";
    Root = mkdtemp(pattern);
    pc::DosMapDrive('D', Root);
    pc::DosSetDrive('D');
    FileDialogReset();
    GoTo("D:\\");
    Settle();
  }

  // Each case of a table starts on a fresh machine and tree.
  void Restart() {
    TearDown();
    SetUp();
  }

  void TearDown() override {
    FreeMem(CursorSprite, ImageSize(0, 0, 7, 7));
    fs::remove_all(Root);
  }

  // A full 8x8 block of colour 15, so the caret turns the black field into colour 8.
  static void MakeCaretImage() {
    SetFillStyle(SolidFill, 15);
    Bar(0, 0, 7, 7);
    CursorSprite = GetMem(ImageSize(0, 0, 7, 7));
    GetImage(0, 0, 7, 7, CursorSprite);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 7, 7);
  }

  // Host paths relative to D:\, UTF-8; a path ending in "/" is a folder.
  void Make(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
      fs::path host = fs::path(Root) / fs::u8path(p);
      if (p.back() == '/') {
        fs::create_directories(host);
      } else {
        fs::create_directories(host.parent_path());
        std::ofstream(host) << "x";
      }
    }
  }

  static void GoTo(const std::string& dosDir) {
    ASSERT_EQ(pc::DosChangeDir(dosDir), pc::DosOk) << dosDir;
    CurDir = pc::DosCurrentDir();
  }

  static std::string Run() {
    std::string result = "unset";
    FileDialog(result, Dos("Datei Öffnen"));
    return result;
  }
};
}  // namespace

TEST_F(FileDialogTest, ListsShowSortedNamesCutToTwelveAndDrivesFirstAtTheRoot) {
  Make({"b.ans", "ART.ANS", "sommer-1995-lang.ans", "notes.txt", "zeta/", "alpha/", "zeta/in.ans"});
  Shown files, dirs;
  hl::Then([&] {
    files = ListRows(FileCol);
    dirs = ListRows(DirCol);
  });
  ClickCancel();
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(files, (Shown{"ART.ANS", "b.ans", "sommer-1995-"}));
  EXPECT_EQ(dirs, (Shown{DriveA, DriveB, DriveC, DriveD, "alpha", "zeta"}));
  EXPECT_EQ(pc::VisibilityLevel(), -1);
}

TEST_F(FileDialogTest, DownArrowScrollsUntilTheLastEntryStandsInTheBottomRow) {
  struct Case {
    int Files;
    int HoldRetraces;
    std::string Top, Bottom;
  };
  const Case Cases[] = {{300, 4000, "f293.ans", "f299.ans"}, {8, 200, "f001.ans", "f007.ans"}};
  for (const Case& c : Cases) {
    Restart();
    std::vector<std::string> names;
    for (int i = 0; i < c.Files; i++) {
      char name[16];
      snprintf(name, sizeof name, "f%03d.ans", i);
      names.push_back(name);
    }
    Make(names);
    Shown files;
    Hold(300, 160, c.HoldRetraces);
    hl::Then([&] { files = ListRows(FileCol); });
    ClickCancel();
    Run();
    ASSERT_EQ(files.size(), 7u) << c.Files;
    EXPECT_EQ(files.front(), c.Top) << c.Files;
    EXPECT_EQ(files.back(), c.Bottom) << c.Files;
  }
}

// Each row's rewrite waits for a retrace, then five retraces with a millisecond each: a held
// arrow brings one row every six retraces, however long it is held.
TEST_F(FileDialogTest, HeldArrowScrollsOneRowEverySixRetracesSteadily) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; i++) names.push_back("f" + std::to_string(100 + i) + ".ans");
  Make(names);
  constexpr int HeldRetraces = 300;
  std::vector<uint64_t> changes;  // retraces at which the list's first row was seen changed
  uint64_t seen = 0;
  auto firstRow = [] {
    uint64_t h = 0;
    for (int y = 84; y < 98; y++)
      for (int x = 192; x < 288; x++) h = h * 31 + pc::Vram[y][x];
    return h;
  };
  uint64_t from = hl::Cursor() + 1;
  for (uint64_t r = from; r < from + HeldRetraces; r++)
    hl::CallAt(r, [&, r] {
      uint64_t h = firstRow();
      if (seen && h != seen) changes.push_back(r);
      seen = h;
    });
  Hold(300, 160, HeldRetraces);
  ClickCancel();
  Run();
  ASSERT_GE(changes.size(), 40u);
  for (size_t i = 1; i < changes.size(); i++)
    EXPECT_EQ(changes[i] - changes[i - 1], 6u) << "row " << i;
}

TEST_F(FileDialogTest, SubfolderAndDotDotChangeFolderAndStayChangedAfterCancel) {
  Make({"top.ans", "art/x.ans", "art/sub/"});
  std::string inArt, back;
  Shown artFiles, artDirs, rootFiles;
  ClickDir(4);
  Settle();
  hl::Then([&] {
    inArt = CurDir;
    artFiles = ListRows(FileCol);
    artDirs = ListRows(DirCol);
  });
  ClickDir(5);  // ".."
  Settle();
  hl::Then([&] {
    back = CurDir;
    rootFiles = ListRows(FileCol);
  });
  ClickDir(4);
  Settle();
  ClickCancel();
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(inArt, "D:\\art");
  EXPECT_EQ(artFiles, (Shown{"x.ans"}));
  EXPECT_EQ(artDirs, (Shown{DriveA, DriveB, DriveC, DriveD, ".", "..", "sub"}));
  EXPECT_EQ(back, "D:\\");
  EXPECT_EQ(rootFiles, (Shown{"top.ans"}));
  EXPECT_EQ(CurDir, "D:\\art");
  EXPECT_EQ(pc::DosCurrentDir(), "D:\\art");
}

TEST_F(FileDialogTest, DriveEntriesChangeToTheRootOrBeepAndStay) {
  struct Case {
    int Row;
    std::string After;
    int Tone;
  };
  const Case Cases[] = {{0, "D:\\art", 500}, {3, "D:\\", 0}};
  for (const Case& c : Cases) {
    Restart();
    Make({"art/"});
    GoTo("D:\\art");
    int toneDuringBeep = 0;
    ClickDir(c.Row);
    hl::Then([&] { toneDuringBeep = pc::SpeakerFrequency(); });
    Settle();
    ClickCancel();
    Run();
    EXPECT_EQ(CurDir, c.After) << c.Row;
    EXPECT_EQ(LastTone, c.Tone) << c.Row;
    EXPECT_EQ(toneDuringBeep, c.Tone) << c.Row;
    EXPECT_EQ(pc::SpeakerFrequency(), 0);
  }
}

TEST_F(FileDialogTest, MaskTypedIntoTheNameFieldFiltersAndStaysForTheNextOpening) {
  Make({"a.ans", "b.txt", "C.TXT"});
  Shown first, second;
  ClickName();
  ClearName();
  Keys("*.TXT\r");
  Settle();
  hl::Then([&] { first = ListRows(FileCol); });
  ClickCancel();
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(FileMask, "*.TXT");
  EXPECT_EQ(first, (Shown{"C.TXT", "b.txt"}));

  SettleFromNow();
  hl::Then([&] { second = ListRows(FileCol); });
  ClickCancel();
  Run();
  EXPECT_EQ(second, first);
}

TEST_F(FileDialogTest, ReturnsTheChosenNameJoinedToTheFolder) {
  struct Case {
    const char* What;
    std::vector<std::string> Files;
    std::function<void()> Script;
    std::string Result;
    bool OnDisk = false;  // the result names the file that was selected
  };
  const Case Cases[] = {
      {"long name typed", {}, [] { ClickName(); ClearName(); Keys("sommer-1995.ans\r"); },
       "D:\\sommer-1995.ans"},
      {"u umlaut typed", {}, [] { ClickName(); ClearName(); hl::Type("müll.ans"); Keys("\r"); },
       "D:\\m\x81ll.ans"},
      {"u umlaut selected", {"über.ans"}, [] { ClickFile(0); ClickOk(); },
       "D:\\\x81" "ber.ans", true},
      {"long host name selected", {"a.ans", "sommer-1995-lang.ans"},
       [] { ClickFile(1); ClickOk(); }, "D:\\sommer-1995-lang.ans", true},
      {"OK after selecting", {"a.ans", "b.ans"}, [] { ClickFile(1); ClickOk(); }, "D:\\b.ans"},
      {"Enter after selecting", {"a.ans", "b.ans"},
       [] { ClickFile(1); ClickName(); Keys("\r"); }, "D:\\b.ans"},
      {"OK with nothing selected", {"a.ans"}, [] { ClickOk(); }, ""},
      {"Enter on an empty name", {}, [] { ClickName(); ClearName(); Keys("\r"); }, ""},
      {"Esc after typing", {}, [] { ClickName(); ClearName(); Keys("x.ans\x1b"); }, ""},
      {"Abbruch after selecting", {"a.ans"}, [] { ClickFile(0); ClickCancel(); }, ""},
      {"a click in an empty row", {"a.ans"}, [] { ClickFile(3); ClickOk(); }, ""},
  };
  for (const Case& c : Cases) {
    Restart();
    Make(c.Files);
    c.Script();
    std::string result = Run();
    EXPECT_EQ(result, c.Result) << c.What;
    if (c.OnDisk) {
      EXPECT_TRUE(pc::DosIsRegularFile(result)) << c.What;
    }
    EXPECT_EQ(pc::VisibilityLevel(), -1) << c.What;
  }
}

TEST_F(FileDialogTest, LongNameFieldShowsItsEndWithTheCaretInside) {
  std::string field;
  int caret = -1, pastCaret = -1;
  ClickName();
  ClearName();
  Keys("sommer-1995.ans");
  hl::Then([&] {
    field = ConsoleText(25, 5);
    caret = pc::Vram[61][291];
    pastCaret = pc::Vram[61][299];
  });
  Keys("\r");
  EXPECT_EQ(Run(), "D:\\sommer-1995.ans");
  EXPECT_EQ(field, "mer-1995.ans");
  EXPECT_EQ(caret, 7 ^ 15);  // the caret over the field's black, at cell 36
  EXPECT_EQ(pastCaret, 7);
  EXPECT_EQ(CursorX, 36);
  EXPECT_EQ(CursorY, 6);
}

TEST_F(FileDialogTest, ExtendedKeysAddZeroAndTheirScanCodeAndEscAddsNothing) {
  ClickName();
  ClearName();
  Keys("ab");
  hl::Key(0, 0x48);  // up arrow: 0, then "H"
  Keys("\r");
  EXPECT_EQ(Run(), std::string("D:\\ab\0H", 7));

  SettleFromNow();
  ClickName();
  Keys(std::string(2, Bs) + "t\x1b");  // "*.ans" becomes "*.at", and Esc takes it as the mask
  Settle();
  ClickCancel();
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(FileMask, "*.at");
}

TEST_F(FileDialogTest, PathLineShowsThirtyCharactersWholeAndShortensThirtyOne) {
  struct Case {
    std::string Folder;  // below D:\ .
    std::string Shown;
  };
  const Case Cases[] = {
      {"abcdefghijklmnopqrstuvw/xyz", "D:\\abcdefghijklmnopqrstuvw\\xyz"},
      {"abcdefghijklmnopqrstuvw/wxyz", "D:\\..\\..\\..\\wxyz"},
      {"long/er/folder/names/here/summer", "D:\\..\\..\\..\\summer"},
      {"a-folder-name-that-goes-on-and-on",
       "D:\\..\\..\\..\\a-folder-name-that-"},  // cut to the bar
  };
  for (const Case& c : Cases) {
    Restart();
    Make({c.Folder + "/"});
    std::string dos = "D:\\" + c.Folder;
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    GoTo(dos);
    std::string path;
    hl::Then([&] { path = GraphicsText(188, 188, 3, 31); });
    ClickCancel();
    Run();
    EXPECT_EQ(path, c.Shown) << c.Folder;
    EXPECT_EQ(ShortPath(CurDir).substr(0, 31), c.Shown) << c.Folder;
  }
}

// "•", "◘", "◙" and "♪" are codes 7, 8, 10 and 13, which the console acts on instead of
// drawing: listed as they are, a name would beep or break the list's rows.
TEST_F(FileDialogTest, NamesWithTheConsolesControlCodesAreListedWithQuestionMarksSilently) {
  Make({"\u2022liste.ans", "\u25d8b.ans", "\u25d9c.ans", "\u266amusik.ans"});
  Shown files;
  hl::Wait(20);
  hl::Then([&] { files = ListRows(FileCol); });
  ClickFile(3);
  ClickOk();
  std::string result = Run();
  EXPECT_EQ(files, (Shown{"?b.ans", "?c.ans", "?liste.ans", "?musik.ans"}));
  EXPECT_EQ(LastTone, 0);
  EXPECT_EQ(result, "D:\\?musik.ans");
  EXPECT_TRUE(pc::DosIsRegularFile(result));
}

TEST_F(FileDialogTest, ATypedPathIsTakenAsThatPathAndTheFolderFollowsIt) {
  // "{R}" stands for the host folder behind D:, "{C}" for it as C: sees it; each case has its own.
  struct Case {
    std::string Typed;
    std::string Result;  // "" when the dialog stayed open and was cancelled
    std::string DirAfter;
  };
  const Case Cases[] = {
      {"bild.ans", "D:\\art\\sub\\bild.ans", "D:\\art\\sub"},  // a plain name, as ever
      {"D:\\art\\bild.ans", "D:\\art\\bild.ans", "D:\\art"},
      {"\\art\\bild.ans", "D:\\art\\bild.ans", "D:\\art"},
      {"..\\bild.ans", "D:\\art\\bild.ans", "D:\\art"},
      {"..\\..\\neu.ans", "D:\\neu.ans", "D:\\"},  // a file not there yet
      {"d:blocks.chr", "D:\\art\\sub\\blocks.chr", "D:\\art\\sub"},
      {"c:{C}\\art\\bild.ans", "C:{C}\\art\\bild.ans", "C:{C}\\art"},
      {"tief/x.ans", "D:\\art\\sub\\tief\\x.ans", "D:\\art\\sub\\tief"},
      {"{R}/art/bild.ans", "C:{C}\\art\\bild.ans", "C:{C}\\art"},
      {"~/bild.ans", "C:{C}\\art\\bild.ans", "C:{C}\\art"},
      {"~", "", "C:{C}\\art"},        // a folder only: the dialog goes there and stays
      {"..\\", "", "D:\\art"},
      // A folder that is not there: the path is taken whole, for the caller to refuse.
      {"fehlt\\x.ans", "D:\\art\\sub\\fehlt\\x.ans", "D:\\art\\sub"},
      {"\\fehlt\\x.ans", "D:\\fehlt\\x.ans", "D:\\art\\sub"},
      {"x:\\a.ans", "x:\\a.ans", "D:\\art\\sub"},
      {"/fehlt/x.ans", "C:\\fehlt\\x.ans", "D:\\art\\sub"},
  };
  const char* home = std::getenv("HOME");
  std::string oldHome = home ? home : "";
  for (const Case& c : Cases) {
    Restart();
    Make({"art/bild.ans", "art/sub/tief/"});
    GoTo("D:\\art\\sub");
    setenv("HOME", (Root + "/art").c_str(), 1);
    ClickName();
    ClearName();
    std::string onC = Root;
    std::replace(onC.begin(), onC.end(), '/', '\\');
    auto fill = [&](std::string text) {
      for (auto [mark, with] : {std::pair{"{R}", Root}, std::pair{"{C}", onC}})
        if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, 3, with);
      return text;
    };
    Keys(fill(c.Typed) + "\r");
    Settle();
    ClickCancel();  // reached only where the dialog stayed open
    std::string result = Run();
    EXPECT_EQ(result, fill(c.Result)) << c.Typed;
    EXPECT_EQ(CurDir, fill(c.DirAfter)) << c.Typed;
    EXPECT_EQ(pc::DosCurrentDir(), fill(c.DirAfter)) << c.Typed;
    EXPECT_EQ(LastTone, 0) << c.Typed;
  }
  // A mask with a path: the folder follows, the last part is the mask; a missing folder beeps.
  struct MaskCase {
    const char* Typed;
    const char* DirAfter;
    const char* Mask;
    int Tone;
  } masks[] = {{"..\\*.chr", "D:\\art", "*.chr", 0}, {"fehlt\\*.chr", "D:\\art\\sub", "*.ans", 500}};
  for (const MaskCase& m : masks) {
    Restart();
    Make({"art/sub/"});
    GoTo("D:\\art\\sub");
    ClickName();
    ClearName();
    Keys(std::string(m.Typed) + "\r");
    Settle();
    ClickCancel();
    EXPECT_EQ(Run(), "") << m.Typed;
    EXPECT_EQ(CurDir, m.DirAfter) << m.Typed;
    EXPECT_EQ(FileMask, m.Mask) << m.Typed;
    EXPECT_EQ(LastTone, m.Tone) << m.Typed;
  }
  // Without a home folder "~" has nowhere to go: a beep, and the dialog stays.
  Restart();
  unsetenv("HOME");
  ClickName();
  ClearName();
  Keys("~/x.ans\r");
  Settle();
  ClickCancel();
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(LastTone, 500);
  if (home) setenv("HOME", oldHome.c_str(), 1);
}

// Two folders code page 437 lists alike ("????"): each row enters its own.
TEST_F(FileDialogTest, FolderRowsListedAlikeEnterTheirOwnFolders) {
  struct Case {
    int Row;
    std::string Listed;
  };
  const Case Cases[] = {{4, "k.ans"}, {5, "l.ans"}};
  for (const Case& c : Cases) {
    Restart();
    Make({"Кино/k.ans", "Лето/l.ans"});
    Shown files;
    ClickDir(c.Row);
    Settle();
    hl::Then([&] { files = ListRows(FileCol); });
    ClickCancel();
    Run();
    EXPECT_EQ(files, Shown{c.Listed}) << c.Row;
    EXPECT_EQ(CurDir, "D:\\????") << c.Row;
    std::string host;
    int e;
    EXPECT_TRUE(pc::DosHostPath(CurDir + "\\x.ans", host, e)) << c.Row;
    EXPECT_EQ(host, Root + (c.Row == 4 ? "/Кино/x.ans" : "/Лето/x.ans"));
  }
}

// Outside the name field the dialog reads no keys: they wait, and the name field takes them.
// There, a text that holds "*" is a mask, so Escape with the mask still in the field cancels
// nothing either.
TEST_F(FileDialogTest, EscapeCancelsOnlyInTheNameFieldWithoutAMaskInIt) {
  struct Case {
    const char* What;
    std::function<void()> Script;
    std::string Result;
  };
  const Case Cases[] = {
      {"Esc beside the field, then OK", [] { Keys("\x1b"); Settle(); ClickFile(0); ClickOk(); },
       "D:\\a.ans"},
      {"Esc in the field on the mask, then OK",
       [] { ClickName(); Keys("\x1b"); Settle(); ClickFile(0); ClickOk(); }, "D:\\a.ans"},
      {"Esc in the field on a name", [] { ClickName(); ClearName(); Keys("b\x1b"); }, ""},
      {"a name and Esc typed beside the field, then a click into it",
       [] { ClearName(); Keys("b\x1b"); Settle(); ClickName(); }, ""},
      {"a name typed beside the field, then Enter in it",
       [] { ClearName(); Keys("b.ans"); Settle(); ClickName(); Keys("\r"); }, "D:\\b.ans"},
  };
  for (const Case& c : Cases) {
    Restart();
    Make({"a.ans"});
    c.Script();
    EXPECT_EQ(Run(), c.Result) << c.What;
  }
}
