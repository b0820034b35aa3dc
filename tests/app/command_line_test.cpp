// The command line: a start file opened as "Öffnen" opens it once the About box is gone, the
// file dialog going on in its folder; --help, --version and wrong options of the real program
// without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/canvas.h"
#include "commands/file_commands.h"
#include "files/file_dialog.h"
#include "pc/dos.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
const std::string HiFile = "\x1B[37m\x1B[40mHi\x1B[30m \r\n\x1B[0m\r\n";
constexpr int OkButtonX = 340, FieldY = 62;

struct StartFile : ::testing::Test {
  ScratchFolder folder{"start"};
  void SetUp() override {
    chmod(folder.Dir.c_str(), 0755);  // an unprivileged child works in here too
    ASSERT_EQ(mkdir(folder.Host("sub").c_str(), 0755), 0);
    WriteHost(folder.Host("sub/bild.ans"), HiFile);
    ASSERT_EQ(mkfifo(folder.Host("sub/rohr.ans").c_str(), 0644), 0);
  }
};

// The error box's OK button in a screen shot.
bool ErrorBoxShown(const Screen& shot) { return Pixel(shot, 300, 150) == 9; }

// A shot once the start file has been taken (an error box has had time to open).
void CaptureAfterStart(Screen& shot) {
  hl::Wait(30);
  CaptureAt(shot);
}
}  // namespace

TEST_F(StartFile, IsOpenedAsOpenWouldOpenIt) {
  struct Case {
    const char* arg;      // as given on the command line, relative to the current folder
    bool read;            // the picture was read
    bool errorBox;        // the error box came up
    const char* dialogIn; // the file dialog's folder afterwards, below the scratch folder
    const char* name;     // the picture's name afterwards, below the scratch folder, or ""
  };
  const Case cases[] = {
      {"sub/bild.ans", true, false, "\\sub", "\\sub\\bild.ans"},
      {"sub/neu.ans", false, false, "\\sub", "\\sub\\neu.ans"},  // missing: names the picture
      {"sub", false, false, "\\sub", ""},                          // a folder: the dialog goes there
      {"sub/rohr.ans", false, true, "\\sub", ""},                  // no file to read
      {"fehlt/neu.ans", false, true, "", ""},                      // a folder that is not there
  };
  std::string here = OnC(folder.Dir);
  for (const Case& c : cases) {
    Begin();
    Screen shot;
    CaptureAfterStart(shot);
    if (c.errorBox) Answer(KeyEnter);
    ASSERT_EQ(RunEditor(c.arg), 0) << c.arg;
    EXPECT_EQ(CharPlane[0][0], c.read ? 'H' : Space) << c.arg;
    EXPECT_EQ(ErrorBoxShown(shot), c.errorBox) << c.arg;
    EXPECT_EQ(CurDir, here + c.dialogIn) << c.arg;
    EXPECT_EQ(PictureName, *c.name ? here + c.name : "") << c.arg;
    EXPECT_EQ(CursorX, 0) << c.arg;
  }
}

// A 6 GB file of sequences without end froze the editor for seconds; it is refused with the
// error box once the bound of a picture is passed, and the picture stays as it was.
TEST_F(StartFile, AHugeFileThatIsNoPictureIsRefusedWithTheErrorBox) {
  WriteHugeSequenceFile(folder.Host("huge.ans"));
  Begin();
  Screen shot;
  CaptureAfterStart(shot);
  Answer(KeyEnter);
  ASSERT_EQ(RunEditor("huge.ans"), 0);
  EXPECT_TRUE(ErrorBoxShows(shot, pc::DosFileTooLarge));
  EXPECT_EQ(CharPlane[0][0], Space);
  EXPECT_EQ(PictureName, "");
}

TEST_F(StartFile, AnAbsolutePathOpensToo) {
  Begin();
  ASSERT_EQ(RunEditor(folder.Host("sub/bild.ans")), 0);
  EXPECT_EQ(CharPlane[1][0], 'i');
  EXPECT_EQ(CurDir, OnC(folder.Host("sub")));
}

TEST_F(StartFile, AFileWithoutReadAccessShowsTheErrorBox) {
  WriteHost(folder.Host("sub/zu.ans"), HiFile);
  ASSERT_EQ(chmod(folder.Host("sub/zu.ans").c_str(), 0), 0);
  int answer = AsUnprivileged([&] {
    Begin();
    Screen shot;
    CaptureAfterStart(shot);
    Answer(KeyEnter);
    if (RunEditor("sub/zu.ans") != 0) return 4;
    return (ErrorBoxShown(shot) ? 0 : 1) | (CharPlane[0][0] == Space ? 0 : 2);
  });
  EXPECT_EQ(answer, 0);
}

TEST_F(StartFile, AMissingFileIsTheNameTheFirstSaveOffers) {
  Begin();
  hl::Type("Hi");
  ChooseItem(FileMenu, 2);
  hl::Click(OkButtonX, FieldY);  // nothing typed, nothing selected
  hl::Wait(20);
  ChooseAnsi();
  ChooseItem(FileMenu, 2);  // the second save offers the mask again: OK writes nothing
  hl::Click(OkButtonX, FieldY);
  hl::Wait(20);
  ASSERT_EQ(RunEditor("sub/neu.ans"), 0);
  EXPECT_EQ(ReadHost(folder.Host("sub/neu.ans")), HiFile);
  EXPECT_EQ(ListHost(folder.Host("sub")), (std::vector<std::string>{"bild.ans", "neu.ans", "rohr.ans"}));
}

// Ctrl+S for a missing file named on the command line asks as "Speichern" does, offering it;
// once written, Ctrl+S writes it again at once.
TEST_F(StartFile, CtrlSForAMissingFileOffersItThenWritesItInPlace) {
  Begin();
  hl::Type("H");
  hl::Key(0x13, 0x1F, pc::ShiftCtrl);  // Ctrl+S
  hl::Wait(20);
  hl::Click(OkButtonX, FieldY);
  hl::Wait(20);
  ChooseAnsi();
  ClickCell(1, 0);
  hl::Type("i");
  hl::Key(0x13, 0x1F, pc::ShiftCtrl);
  hl::Wait(20);
  ASSERT_EQ(RunEditor("sub/neu.ans"), 0);
  EXPECT_EQ(ReadHost(folder.Host("sub/neu.ans")), HiFile);
  EXPECT_EQ(ListHost(folder.Host("sub")), (std::vector<std::string>{"bild.ans", "neu.ans", "rohr.ans"}));
}

// --- The real program ---

namespace {
struct Outcome {
  int code;
  std::string out, err;
};

// Runs the editor with the arguments and no display of any kind.
Outcome RunWithoutDisplay(const std::string& args, const std::string& dir) {
  std::string out = dir + "/out", err = dir + "/err";
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u ANSIMAL_KEY " +
                    std::string(ANSIMAL_BINARY_DIR) + "/ansimal " + args + " >" + out + " 2>" + err;
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHost(out), ReadHost(err)};
}

bool StartsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }
}  // namespace

TEST(CommandLine, OptionsAnswerWithoutADisplay) {
  ScratchFolder folder{"options"};
  struct Case {
    const char* args;
    int code;
    const char* outStart;  // what stdout begins with
    const char* errStart;  // what stderr begins with
    const char* errEnd = "";  // and ends with: what was wrong
  };
  const Case cases[] = {
      {"--help", 0, "usage: ansimal [FILE]\n", ""},
      {"--version", 0, "ansimal 2.0\n", ""},
      {"--farbe", 2, "", "usage: ansimal [FILE]\n", "\nansimal: unknown option --farbe\n"},
      {"-x bild.ans", 2, "", "usage: ansimal [FILE]\n", "\nansimal: unknown option -x\n"},
      {"a.ans b.ans", 2, "", "usage: ansimal [FILE]\n", "\nansimal: one FILE only, not also b.ans\n"},
      // An option of the editor's own that lacks its value is no unknown one.
      {"--join", 2, "", "usage: ansimal [FILE]\n", "\nansimal: --join wants a room's URL\n"},
      {"bild.ans --key", 2, "", "usage: ansimal [FILE]\n", "\nansimal: --key wants the room's key\n"},
      // A room that cannot be joined is said before any window opens.
      {"--join http://127.0.0.1:8750/bild --key k", 2, "", "ansimal: --join: a room is named ws://HOST:PORT/ROOM"},
      {"--join ws://127.0.0.1:8750/a/b --key k", 2, "", "ansimal: --join: the room's name"},
      {"--join ws://127.0.0.1:0x50/bild --key k", 2, "", "ansimal: --join: not a port: 0x50\n"},
      {"--join ws://127.0.0.1:8750/bild", 2, "", "ansimal: a room needs a key"},
  };
  for (const Case& c : cases) {
    Outcome o = RunWithoutDisplay(c.args, folder.Dir);
    EXPECT_EQ(o.code, c.code) << c.args;
    EXPECT_TRUE(StartsWith(o.out, c.outStart)) << c.args << ": " << o.out;
    EXPECT_TRUE(StartsWith(o.err, c.errStart)) << c.args << ": " << o.err;
    EXPECT_TRUE(o.err.size() >= std::strlen(c.errEnd) &&
                o.err.compare(o.err.size() - std::strlen(c.errEnd), std::string::npos, c.errEnd) == 0)
        << c.args << ": " << o.err;
    if (!*c.outStart) {
      EXPECT_EQ(o.out, "") << c.args;
    }
    if (!*c.errStart) {
      EXPECT_EQ(o.err, "") << c.args;
    }
  }
}

TEST(CommandLine, WithoutADisplayTheOnlyComplaintIsTheEditorsOwnLine) {
  ScratchFolder folder{"nodisplay"};
  for (const char* args : {"", "bild.ans"}) {
    Outcome o = RunWithoutDisplay(args, folder.Dir);
    EXPECT_EQ(o.code, 1) << args;
    EXPECT_EQ(o.out, "") << args;
    EXPECT_TRUE(StartsWith(o.err, "ansimal: no display")) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
  }
}
