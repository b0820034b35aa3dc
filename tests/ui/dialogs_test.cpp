// The three small dialogs answered by mouse and by key, and the screen they leave behind.
#include <gtest/gtest.h>

#include <functional>

#include "app/program.h"
#include "pc/keyboard.h"
#include "support/session.h"
#include "ui/dialogs.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

using namespace session;
namespace hl = pc::headless;

namespace {
// Answers the real dialogs with scripted input and compares results and screens. The hl calls only
// schedule input on the virtual clock; the dialog called afterwards runs while that script plays,
// so the script must be complete before the call.
struct Dialogs : ::testing::Test {
  void SetUp() override {
    hl::Start();
    StartUp();
    MouseShow();
    MouseHide();  // dialogs are entered with the pointer hidden
    hl::CursorToNow();
  }
};

constexpr uint8_t EnterKey = 13, EscKey = 27;
// Wrappers without arguments give the three dialogs one function type, so a loop or a table can
// hold them.
uint8_t Confirm() { return ConfirmBox("Frage"); }
uint8_t Format() { return FormatChoice("Format"); }
uint8_t Frame() { return FrameChoice("Rahmen"); }
}  // namespace

TEST_F(Dialogs, EnterAnswersOneAndEscZeroInAllThree) {
  for (auto dialog : {Confirm, Format, Frame}) {
    Screen before = Capture();
    // The key has to arrive after the dialog is open; one typed earlier is discarded and the
    // dialog would go on waiting.
    hl::Wait(15);
    hl::Key(EnterKey, 0x1C);
    EXPECT_EQ(dialog(), 1);
    EXPECT_EQ(Capture(), before) << "the screen behind is put back";
    hl::Wait(15);
    hl::Key(EscKey, 0x01);
    EXPECT_EQ(dialog(), 0);
  }
}

TEST_F(Dialogs, ButtonsAnswerByMouseButNotOnTheirOutlineOrWithBothButtons) {
  struct Case {
    std::function<uint8_t()> dialog;
    int x1, y1;  // the button's top-left corner
    uint8_t result;
  } cases[] = {
      {Confirm, 242, 127, 1}, {Confirm, 301, 127, 0}, {Format, 210, 127, 1},
      {Format, 265, 127, 2},  {Format, 320, 127, 0},  {Frame, 210, 127, 1},
      {Frame, 241, 127, 2},   {Frame, 272, 127, 3},   {Frame, 210, 145, 4},
  };
  for (const Case& c : cases) {
    int x = c.x1 + 10, y = c.y1 + 8;
    hl::Wait(15);
    hl::Click(c.x1, y);  // on the outline
    hl::Move(x, y);
    hl::Wait(1);
    // With no wait between the presses, both buttons go down in one step: the state turns from 0
    // to 3 and a lone left press is not seen. The releases are paired for the same reason.
    hl::Press(0);
    hl::Press(1);
    hl::Wait(2);
    hl::Release(1);
    hl::Release(0);
    hl::Wait(2);
    hl::Click(x, y);
    EXPECT_EQ(c.dialog(), c.result) << c.x1 << "," << c.y1;
  }
}

TEST_F(Dialogs, KeysTypedBeforeTheDialogOpenedNeverAnswerIt) {
  // This goes straight into the key buffer, ahead of the scripted Esc. If it counted, Confirm
  // would return 1.
  pc::PushKeystroke({EnterKey, 0x1C});
  hl::Wait(20);
  hl::Key(EscKey, 0x01);
  EXPECT_EQ(Confirm(), 0);
}

TEST_F(Dialogs, CharPickTakesAnyKeyOrAPaletteCell) {
  hl::Wait(15);
  hl::Click(270, 152);
  hl::Wait(3);
  // While a character is being picked, Esc is a choice like any other key and is stored as code
  // 27; in the frame dialog itself it answers 0.
  hl::Key(EscKey, 0x01);
  EXPECT_EQ(Frame(), 5);
  EXPECT_EQ(FrameChars[0], EscKey);

  hl::Wait(15);
  hl::Click(270, 152);
  hl::Wait(3);
  // Palette cells are 16 by 11 pixels, so the click lands at (66, 326).
  hl::Click(16 * 3 + 18, 11 * 6 + 260);  // row 6, column 3: alpha
  EXPECT_EQ(Frame(), 5);
  EXPECT_EQ(FrameChars[0], 0xE0);
}
