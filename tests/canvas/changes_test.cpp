// The unsaved-changes state: what counts as a change of the picture, and what puts it on disk.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

TEST(Changes, CellsChangedWithoutANoteStillCount) {
  CanvasReset();
  ResetChanges();
  EXPECT_FALSE(PictureHasUnsavedChanges());
  uint32_t before = PictureChangeCount();
  ForePlane[79][29] = 3;  // a colour alone is a change
  EXPECT_TRUE(PictureHasUnsavedChanges());
  EXPECT_NE(PictureChangeCount(), before);
  MarkPictureSaved();
  EXPECT_FALSE(PictureHasUnsavedChanges());
  CursorX = 5;  // the cursor is no part of the picture's cells
  EXPECT_FALSE(PictureHasUnsavedChanges());
  NotePictureChanged();
  EXPECT_TRUE(PictureHasUnsavedChanges());
  ResetChanges();
  EXPECT_FALSE(PictureHasUnsavedChanges());
}

namespace {
struct Step {
  const char* what;
  void (*act)();
  bool unsaved;  // the state once the step is done
};

void TypeA() { hl::Type("A"); }
void MoveCursor() {
  PressExtended(0x4D);  // right arrow
  ClickCell(30, 12);
}
void Save() {
  ChooseItem(FileMenu, 2);
  EnterFileName("bild.ans");
  ChooseAnsi();
}
void FailedSave() {
  ChooseItem(FileMenu, 2);
  EnterFileName("fehlt\\bild.ans");
  ChooseAnsi();
  Answer(KeyEnter);
}
void New() { ChooseItem(FileMenu, 0); }
void Open() {
  ChooseItem(FileMenu, 1);
  EnterFileName("bild.ans");
}

const Step Steps[] = {
    {"start", [] {}, false},
    {"cursor moves", MoveCursor, false},
    {"typing", TypeA, true},
    {"a failed save", FailedSave, true},
    {"a save", Save, false},
    {"cursor moves after the save", MoveCursor, false},
    {"New on a saved picture", New, false},
    {"typing on the new picture", TypeA, true},
    {"New on unsaved work", New, true},
    {"Open", Open, false},
    {"typing after Open", TypeA, true},
};
}  // namespace

TEST(Changes, StateAfterEachStepOfASession) {
  ScratchFolder folder{"changes"};
  Begin();
  std::vector<int> seen;
  for (const Step& s : Steps) {
    s.act();
    hl::Wait(3);
    hl::Then([&seen] { seen.push_back(PictureHasUnsavedChanges()); });
  }
  ASSERT_EQ(RunEditor(), 0);
  ASSERT_EQ(seen.size(), std::size(Steps));
  for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i], Steps[i].unsaved) << Steps[i].what;
}
