// Ctrl+O runs "Öffnen..." as its menu item does, and so does Ctrl+S "Speichern" for a picture
// without a file: same dialogs, same file, same screen afterwards. With a file, Ctrl+S writes it
// again at once.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "hosts/headless/headless.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
constexpr uint8_t CtrlO = 0x0F, ScanO = 0x18, CtrlS = 0x13, ScanS = 0x1F;

// Saves the typed picture under `name`, by key or through the File menu; the screen after it.
Screen SaveOnce(bool byKey, const char* name) {
  Begin();
  ClickCell(3, 2);
  hl::Type("Bild");
  if (byKey) {
    hl::Key(CtrlS, ScanS, pc::ShiftCtrl | pc::NumLockOn);
    hl::Wait(20);
  } else {
    ChooseItem(FileMenu, 2);
  }
  EnterFileName(name);
  ChooseAnsi();
  Screen shot;
  CaptureSettled(shot);
  EXPECT_EQ(RunEditor(), 0);
  return shot;
}

Screen OpenOnce(bool byKey, const char* name) {
  Begin();
  ClickCell(9, 9);
  if (byKey) {
    hl::Key(CtrlO, ScanO, pc::ShiftCtrl);
    hl::Wait(20);
  } else {
    ChooseItem(FileMenu, 1);
  }
  EnterFileName(name);
  Screen shot;
  CaptureSettled(shot);
  EXPECT_EQ(RunEditor(), 0);
  return shot;
}
}  // namespace

TEST(CommandKeys, CtrlSSavesAndCtrlOOpensAsTheirMenuItemsDo) {
  ScratchFolder folder("keys");
  Screen savedByMenu = SaveOnce(false, "menu.ans");
  Screen savedByKey = SaveOnce(true, "key.ans");
  EXPECT_EQ(savedByKey, savedByMenu);
  std::string bytes = ReadHost(folder.Host("key.ans"));
  EXPECT_NE(bytes.find("Bild"), std::string::npos);
  EXPECT_EQ(bytes, ReadHost(folder.Host("menu.ans")));

  Screen openedByMenu = OpenOnce(false, "key.ans");
  Screen openedByKey = OpenOnce(true, "key.ans");
  EXPECT_EQ(openedByKey, openedByMenu);
  EXPECT_EQ(CharPlane[3][2], 'B');
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 0);
}

// A picture with a file is written there again at Ctrl+S, in its format, with no box: the
// cursor stays where it was and the title loses its "*". Files named on the command line,
// read as ANSI or as plain text, a file dropped onto the window, and a file saved once as
// plain text through the menu.
TEST(CommandKeys, CtrlSWritesAPictureWithAFileInPlaceInItsFormat) {
  struct Case {
    const char* what;
    const char* file;
    const char* before;      // the file's bytes before the run, or nullptr for none
    bool savedByMenuFirst;   // saved as plain text through the menu before Ctrl+S
    bool ansi;               // the file holds escape sequences afterwards
    bool dropped = false;    // dropped onto the window instead of named on the command line
  } cases[] = {
      {"an ANSI file opened", "rot.ans", "\x1b[31mRot\r\n\x1b[0m\r\n", false, true},
      {"a plain-text file opened", "text.txt", "Text\r\n", false, false},
      {"a plain-text file dropped", "drop.txt", "Text\r\n", false, false, true},
      {"a picture saved once as plain text", "neu.txt", nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("inplace");
    if (c.before) WriteHost(folder.Host(c.file), c.before);
    Begin();
    if (c.dropped) {
      hl::Drop(folder.Host(c.file));
      hl::Wait(10);
    }
    if (c.savedByMenuFirst) {
      ClickCell(0, 0);
      hl::Type("Neu");
      ChooseItem(FileMenu, 2);
      EnterFileName(c.file);
      Answer(KeyEnter);  // "Text"
    }
    ClickCell(5, 0);
    hl::Type("X");
    hl::Wait(3);
    std::string titleBefore, titleAfter;
    hl::Then([&] { titleBefore = hl::Title(); });
    hl::Key(CtrlS, ScanS, pc::ShiftCtrl);
    hl::Wait(20);
    hl::Then([&] { titleAfter = hl::Title(); });
    hl::Wait(2);
    ASSERT_EQ(RunEditor(c.before && !c.dropped ? folder.Host(c.file) : ""), 0);
    std::string bytes = ReadHost(folder.Host(c.file));
    EXPECT_NE(bytes.find('X'), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find('\x1b') != std::string::npos, c.ansi) << bytes;
    EXPECT_EQ(titleBefore, std::string("ansimal \u2013 ") + c.file + " *");
    EXPECT_EQ(titleAfter, std::string("ansimal \u2013 ") + c.file);
    EXPECT_EQ(CursorX, 6) << "no dialog moved the cursor";
    EXPECT_EQ(ListHost(folder.Dir), std::vector<std::string>{c.file});
  }
}
