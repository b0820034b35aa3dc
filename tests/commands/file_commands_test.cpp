// The File menu in the running editor: saving and opening through the file dialog, the
// overwrite question, the error box that keeps the editor and its picture, New, About, Quit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/main_loop.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "files/sauce.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/mouse_driver.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"
#include "ui/graphics.h"

using namespace session;
namespace hl = pc::headless;

namespace {
// Positions in the File menu, with gaps where these tests use no item.
enum FileItem { NewItem = 0, OpenItem, SaveItem, AboutItem = 4, QuitItem = 6 };

// Each test works in a folder of its own, which is the editor's current folder.
struct FileCommands : ::testing::Test {
  // A member is built before SetUp runs, so the folder is in place when the session begins.
  ScratchFolder folder{"files"};
  void SetUp() override { Begin(); }
  std::string Host(const std::string& name) const { return folder.Host(name); }
};

void File(FileItem item) { ChooseItem(FileMenu, item); }

// One blank cell follows the text. It is written in colour 30 because blank cells have text colour
// 0, while typed ones have 7.
const std::string HiFile = "\x1B[37m\x1B[40mHi\x1B[30m \r\n\x1B[0m\r\n";
}  // namespace

TEST_F(FileCommands, SaveAsAnsiWritesTheCanvasAndOpenReadsItBack) {
  hl::Type("Hi");
  File(SaveItem);
  EnterFileName("bild.ans");
  ChooseAnsi();
  // Clears the canvas, so the letters found at the end can only have come from the file.
  File(NewItem);
  File(OpenItem);
  EnterFileName("bild.ans");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(ReadHost(Host("bild.ans")), HiFile);
  EXPECT_EQ(CharPlane[0][0], 'H');
  EXPECT_EQ(CharPlane[1][0], 'i');
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 0);
  EXPECT_EQ(ForeColor, 7);
}

TEST_F(FileCommands, SavingAsTextWritesPlainRows) {
  hl::Type("Hi");
  File(SaveItem);
  EnterFileName("bild.txt");
  hl::Click(230, 135);  // "Text"
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(ReadHost(Host("bild.txt")), "Hi \r\n");
}

// Plain text keeps only the characters: a picture with colours is still unsaved after it
// (its recovery copy stays), one in the plain colours is saved.
TEST(SaveFormats, TextSavesOnlyAPictureWithoutColours) {
  struct Case {
    const char* name;
    uint8_t fore, back;
    int button;  // "Text" or "Ansi" in the format box
    bool unsaved;
  } cases[] = {
      {"plain colours as Text", 7, 0, 230, false},
      {"a foreground colour as Text", 2, 0, 230, true},
      {"a background colour as Text", 7, 4, 230, true},
      {"colours as Ansi", 2, 4, 290, false},
  };
  for (const Case& c : cases) {
    // A folder per case, because the same file name would otherwise bring up the overwrite
    // question from the second case on.
    ScratchFolder folder{"formats"};
    // Starts as the wrong answer, so the case fails if the script never reads the flag.
    bool unsaved = !c.unsaved;
    Begin();
    hl::Type("Hi");
    ClickCell(6, 2);  // blanks between, as the cleared canvas has them
    // Set directly after "Hi" is typed, so the picture mixes plain cells with those in the case's
    // colours.
    hl::Then([&] {
      ForeColor = c.fore;
      BackColor = c.back;
    });
    hl::Type("Du");
    File(SaveItem);
    EnterFileName("bild.txt");
    hl::Click(c.button, 135);
    hl::Wait(15);
    hl::Then([&] { unsaved = PictureHasUnsavedChanges(); });
    ASSERT_EQ(RunEditor(), 0) << c.name;
    // The file is written in each case. Staying unsaved means that it lacks the colours, not that
    // saving failed.
    EXPECT_FALSE(ReadHost(folder.Host("bild.txt")).empty()) << c.name;
    EXPECT_EQ(unsaved, c.unsaved) << c.name;
  }
}

// Blanks on a colour at a row's end, and a row of them, are saved and come back; the picture
// counts as saved.
TEST_F(FileCommands, ColouredBlanksAtARowsEndAreSavedAndOpenedAgain) {
  bool unsaved = true;
  hl::Type("Zeile");
  hl::Then([] { BackColor = 4; });
  hl::Type(std::string(10, ' '));
  ClickCell(0, 1);
  hl::Then([] { BackColor = 1; });
  hl::Type(std::string(20, ' '));
  File(SaveItem);
  EnterFileName("bild.ans");
  ChooseAnsi();
  hl::Then([&] { unsaved = PictureHasUnsavedChanges(); });
  File(NewItem);
  File(OpenItem);
  EnterFileName("bild.ans");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_FALSE(unsaved);
  EXPECT_EQ(ReadHost(Host("bild.ans")), "\x1B[37m\x1B[40mZeile\x1B[44m" + std::string(10, ' ') +
                                            "\x1B[30m\x1B[40m \r\n\x1B[37m\x1B[41m" + std::string(20, ' ') +
                                            "\x1B[30m\x1B[40m \r\n\x1B[0m\r\n");
  EXPECT_EQ(BackPlane[14][0], 4);
  EXPECT_EQ(BackPlane[15][0], 0);
  EXPECT_EQ(BackPlane[19][1], 1);
}

// A character that no file holds is named before anything is written: "Abbruch" writes
// nothing, "OK" writes all the same. The picture stays unsaved unless the file reads back as
// it (a lone LF or ESC does for this editor, not for other programs).
TEST(SaveFormats, CharactersNoFileHoldsAreNamedBeforeWriting) {
  struct Case {
    uint8_t ch;
    int button;  // "Text" or "Ansi"
    uint8_t answer;
    bool unsaved;
  } cases[] = {
      {0x1A, 290, KeyEsc, true},   {0x1A, 230, KeyEnter, true}, {0x0D, 290, KeyEnter, true},
      {0x0A, 230, KeyEsc, true},   {0x0A, 290, KeyEnter, false}, {0x1B, 230, KeyEnter, false},
  };
  for (const Case& c : cases) {
    ScratchFolder folder{"unstorable"};
    bool unsaved = false;
    Screen box;
    Begin();
    hl::Type("ab");
    hl::Then([&] { CharPlane[1][0] = c.ch; });
    File(SaveItem);
    EnterFileName("bild.ans");
    hl::Click(c.button, 135);
    hl::Wait(15);
    CaptureAt(box);
    Answer(c.answer);
    hl::Then([&] { unsaved = PictureHasUnsavedChanges(); });
    ASSERT_EQ(RunEditor(), 0);
    std::string what = "character " + std::to_string(c.ch);
    EXPECT_EQ(Pixel(box, 270, 150), 9) << what << ": the box's OK button";
    EXPECT_EQ(Pixel(box, 383, 150), 8) << what << ": its Abbruch button";
    EXPECT_EQ(pc::DosExists("bild.ans"), c.answer == KeyEnter) << what;
    EXPECT_EQ(unsaved, c.unsaved) << what;
    EXPECT_EQ(CharPlane[1][0], c.ch) << what;
  }
}

// Undo takes back the picture's name (the title) and its SAUCE record with its cells: undoing
// "Neu" gives the record back to the next save, undoing "Öffnen" or a drop leaves the picture
// before it without the opened file's name and record; redo brings them again.
TEST(SaveFormats, TheNameAndTheRecordFollowUndoAndRedo) {
  constexpr uint8_t CtrlZ = 0x1A, ScanZ = 0x2C;
  const std::string record = "SAUCE00" + std::string(SauceRecordBytes - 7, '\0');
  struct Case {
    const char* what;
    void (*before)(const std::string& file);  // up to the step that is undone
    bool redo;
    bool named, recorded;  // after undo (and redo)
  } cases[] = {
      {"Neu undone", [](const std::string& f) { hl::Drop(f); hl::Wait(20); File(NewItem); }, false, true, true},
      {"Öffnen undone", [](const std::string&) { hl::Type("x"); File(OpenItem); EnterFileName("rec.ans"); }, false,
       false, false},
      {"Öffnen undone and redone",
       [](const std::string&) { hl::Type("x"); File(OpenItem); EnterFileName("rec.ans"); }, true, true, true},
      {"a drop undone", [](const std::string& f) { hl::Type("x"); hl::Drop(f); hl::Wait(20); }, false, false, false},
  };
  for (const Case& c : cases) {
    ScratchFolder folder{"tag"};
    WriteHost(folder.Host("rec.ans"), HiFile + "\x1A" + record);
    std::string title;
    Begin();
    c.before(folder.Host("rec.ans"));
    PressCtrl(CtrlZ, ScanZ);
    if (c.redo) hl::Key(CtrlZ, ScanZ, pc::ShiftCtrl | pc::ShiftLeft);
    hl::Wait(5);
    hl::Then([&] { title = hl::Title(); });
    File(SaveItem);
    EnterFileName("out.ans");
    ChooseAnsi();
    ASSERT_EQ(RunEditor(), 0) << c.what;
    EXPECT_EQ(title.find("rec.ans") != std::string::npos, c.named) << c.what << ": " << title;
    EXPECT_EQ(ReadHost(folder.Host("out.ans")).find("SAUCE00") != std::string::npos, c.recorded) << c.what;
  }
}

// Ctrl+S writes the picture's file as it was read or saved: after "Öffnen" of a plain text is
// undone, that is the ANSI file from before, with its record.
TEST(SaveFormats, CtrlSAfterAnUndoneOpenWritesTheEarlierFileAsItWas) {
  constexpr uint8_t CtrlZ = 0x1A, ScanZ = 0x2C, CtrlS = 0x13, ScanS = 0x1F;
  ScratchFolder folder{"undone"};
  const std::string record = "SAUCE00" + std::string(SauceRecordBytes - 7, '\0');
  WriteHost(folder.Host("rec.ans"), HiFile + "\x1A" + record);
  WriteHost(folder.Host("plain.txt"), "Nur Text\r\n");
  Begin();
  hl::Drop(folder.Host("rec.ans"));
  hl::Wait(20);
  hl::Type("y");
  File(OpenItem);
  EnterFileName("plain.txt");
  PressCtrl(CtrlZ, ScanZ);
  hl::Wait(5);
  PressCtrl(CtrlS, ScanS);
  hl::Wait(20);
  ASSERT_EQ(RunEditor(), 0);
  std::string saved = ReadHost(folder.Host("rec.ans"));
  EXPECT_EQ(saved.substr(0, 11), "\x1B[37m\x1B[40my");
  EXPECT_NE(saved.find("SAUCE00"), std::string::npos);
  EXPECT_EQ(ReadHost(folder.Host("plain.txt")), "Nur Text\r\n");
}

TEST_F(FileCommands, OverwriteIsAskedAfterTheFormatAndAbbruchWritesNothing) {
  WriteHost(Host("alt.ans"), "old");
  hl::Type("Hi");
  File(SaveItem);
  EnterFileName("alt.ans");
  // The question comes only after this choice, so the capture that follows must show it.
  ChooseAnsi();
  Screen question;
  CaptureAt(question);
  Answer(KeyEsc);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(ReadHost(Host("alt.ans")), "old");
  EXPECT_EQ(Pixel(question, 250, 135), 9) << "the OK button of the question";
}

// The same steps as in the test before, with Enter in place of Esc at the question.
TEST_F(FileCommands, OverwriteConfirmedReplacesTheFile) {
  WriteHost(Host("alt.ans"), "old");
  hl::Type("Hi");
  File(SaveItem);
  EnterFileName("alt.ans");
  ChooseAnsi();
  Answer(KeyEnter);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(ReadHost(Host("alt.ans")), HiFile);
}

TEST_F(FileCommands, AFailedSaveShowsTheErrorBoxAndKeepsTheEditorAndItsPicture) {
  hl::Type("Hi");
  File(SaveItem);
  // The name uses the DOS separator, so the part before it is a folder.
  EnterFileName("fehlt\\bild.ans");  // a folder that does not exist
  ChooseAnsi();
  Screen box;
  CaptureAt(box);
  // Closes the error box, which would otherwise take the "!" typed next.
  Answer(KeyEnter);
  hl::Type("!");  // the editor still takes keys
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Pixel(box, 300, 150), 9) << "the box's OK button";
  EXPECT_EQ(Pixel(box, 125, 130), 1) << "the box's window";
  EXPECT_EQ(CharPlane[1][0], 'i') << "the picture stays";
  EXPECT_EQ(CharPlane[0][0], '!') << "typed at (0, 0), where the save left the cursor";
  // A failed save must not create the folder either.
  EXPECT_FALSE(pc::DosExists("fehlt"));
}

TEST_F(FileCommands, OpeningAFolderShowsTheErrorBoxAndAMissingFileChangesNothing) {
  // The name exists but cannot be read as a file, which leads to the error box. For the missing
  // name further down, the script queues no answer.
  ASSERT_EQ(mkdir(Host("ordner.ans").c_str(), 0755), 0);
  hl::Type("Hi");
  File(OpenItem);
  EnterFileName("ordner.ans");
  Screen box;
  CaptureAt(box);
  Answer(KeyEnter);
  File(OpenItem);
  EnterFileName("fehlt.ans");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Pixel(box, 300, 150), 9);
  EXPECT_EQ(CharPlane[0][0], 'H');
  EXPECT_EQ(CharPlane[1][0], 'i');
  EXPECT_EQ(CursorX, 0);
}

TEST_F(FileCommands, ReadOnlyArtOpens) {
  WriteHost(Host("nur.ans"), HiFile);
  // Takes away write permission, so opening may ask for read access only.
  ASSERT_EQ(chmod(Host("nur.ans").c_str(), 0444), 0);
  File(OpenItem);
  EnterFileName("nur.ans");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'H');
}

TEST_F(FileCommands, NewKeepsTheBlockAndTheCursor) {
  hl::Type("Hi");
  // Marks a block and moves the cursor to (3, 3). New clears the cells but must leave both as they
  // are.
  hl::Drag(CellPx(3), CellPy(3), CellPx(5), CellPy(4));
  File(NewItem);
  Screen shot;
  CaptureAt(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], Space);
  EXPECT_EQ(BlockX1, 3);
  EXPECT_EQ(BlockY2, 4);
  EXPECT_EQ(CursorX, 3);
  EXPECT_EQ(CursorY, 3);
  EXPECT_EQ(Pixel(shot, 4, 12), 7);
  EXPECT_EQ(Pixel(shot, CellLeft(4) + 1, CellTop(3) + 1), 7) << "shown empty in colour 7";
}

TEST_F(FileCommands, AboutShowsTheCursorAgainWhereverItIs) {
  for (int row : {2, 15}) {
    Begin();
    ClickCell(4, row);
    File(AboutItem);
    hl::Wait(10);
    // The click closes the box, and the wait lets the picture be drawn again before the capture.
    hl::Click(320, 150);
    hl::Wait(15);
    Screen shot;
    CaptureAt(shot);
    ASSERT_EQ(RunEditor(), 0);
    // Exactly one cell may differ, the one under the cursor. An empty list would mean that the
    // cursor was not drawn again.
    EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{4, row}})) << row;
  }
}

TEST_F(FileCommands, QuitAnsweredAbbruchReturnsToTheEditor) {
  File(QuitItem);
  Answer(KeyEsc);
  // Only an editor that is still running can take this key.
  hl::Type("x");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'x');
}

TEST_F(FileCommands, QuitAndTheCloseButtonEndTheProgramAfterTheQuestion) {
  for (bool closeButton : {false, true}) {
    Begin();
    hl::Type("y");
    if (closeButton) {
      // The window's close button leads to the same question as the menu item, so one answer below
      // serves both rounds.
      hl::Close();
      hl::Wait(15);
    } else {
      File(QuitItem);
    }
    Answer(KeyEnter);
    // Runs the whole program and not just the editor, because clearing the screen and leaving
    // graphics mode come after the editor has ended.
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(QuitFlag, 1);
    EXPECT_EQ(CharPlane[0][0], 'y');
    EXPECT_EQ(pc::Vram[100][100], 0) << "the screen was cleared";
    EXPECT_FALSE(InGraphicsMode()) << "the screen was handed back";
  }
}
