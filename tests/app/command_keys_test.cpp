// Ctrl+O and Ctrl+S run "Öffnen..." and "Speichern" as their menu items do: same dialogs,
// same file, same screen afterwards.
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
