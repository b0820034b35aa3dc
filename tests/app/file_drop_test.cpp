// Files dropped onto the window, through the real main loop: one opens as "Öffnen" opens a
// file; a drop that comes while a box is open waits for the main loop.
#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "commands/file_commands.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
const std::string HiFile = "\x1B[31m\x1B[44mHi\x1B[30m \r\n\x1B[0m\r\n";
const std::string YoFile = "Yo\r\n";
constexpr int MarkItem = 0;

struct FileDrop : ::testing::Test {
  ScratchFolder folder{"drop"};
  void SetUp() override {
    WriteHost(folder.Host("hi.ans"), HiFile);
    WriteHost(folder.Host("yo.ans"), YoFile);
    Begin();
  }
};

bool ErrorBoxShown(const Screen& shot) { return Pixel(shot, 300, 150) == 9; }
}  // namespace

TEST_F(FileDrop, ADroppedFileOpensAsOpenWouldOpenIt) {
  ClickCell(5, 7);
  hl::Then([] {
    CharPlane[40][20] = 'x';
    ForeColor = 3;
  });
  hl::Drop(folder.Host("hi.ans"));
  Screen shot;
  CaptureSettled(shot);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'H');
  EXPECT_EQ(CharPlane[1][0], 'i');
  EXPECT_EQ(ForePlane[0][0], 1);
  EXPECT_EQ(BackPlane[0][0], 4);
  EXPECT_EQ(CharPlane[40][20], Space) << "the old picture is gone";
  EXPECT_EQ(ForeColor, 3) << "the user's colours are kept";
  EXPECT_EQ(CursorX, 0);
  EXPECT_EQ(CursorY, 0);
  EXPECT_EQ(PictureName.substr(PictureName.size() - 7), "\\hi.ans");
  EXPECT_EQ(CellsDifferingFromPlanes(shot), (std::vector<Cell>{{0, 0}})) << "only the cursor mark";
}

TEST_F(FileDrop, AFileThatCannotBeReadGetsTheErrorBoxAndTheCanvasStays) {
  hl::Then([] { CharPlane[3][3] = 'x'; });
  hl::Drop(folder.Host("fehlt/bild.ans"));
  Screen shot;
  hl::Wait(30);  // time for the box to open
  CaptureAt(shot);
  Answer(KeyEnter);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(ErrorBoxShown(shot));
  EXPECT_EQ(CharPlane[3][3], 'x');
}

TEST_F(FileDrop, ADropWhileABoxIsOpenOpensOnceTheBoxIsGone) {
  ChooseItem(EditMenu, MarkItem, 12);  // the box "Anfangspunkt markieren." waits for an answer
  hl::Drop(folder.Host("hi.ans"));
  char whileOpen = 0;
  hl::Wait(20);
  hl::Then([&] { whileOpen = static_cast<char>(CharPlane[0][0]); });
  Answer(KeyEsc);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(whileOpen, ' ');
  EXPECT_EQ(CharPlane[0][0], 'H');
}

TEST_F(FileDrop, OfFilesDroppedTogetherTheFirstOpens) {
  hl::Drop(folder.Host("hi.ans"));
  hl::Drop(folder.Host("yo.ans"));
  hl::Wait(20);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'H');
}
