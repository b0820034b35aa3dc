// The window title in the running editor: the picture's name once it has one, the mark while
// it holds unsaved changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
// The values are the item positions that ChooseItem takes, so Save is 2.
enum FileItem { NewItem = 0, OpenItem, SaveItem };

// Only schedules the look at the title; it happens while the editor runs. The vector is captured
// by reference and must outlive RunEditor. The wait gives the loop time to update the title first.
void SeeTitle(std::vector<std::string>& seen) {
  hl::Wait(3);
  hl::Then([&seen] { seen.push_back(hl::Title()); });
}
}  // namespace

TEST(WindowTitle, ShowsTheNameAndMarksUnsavedChanges) {
  ScratchFolder folder{"title"};
  std::vector<std::string> seen;
  Begin();
  SeeTitle(seen);
  hl::Type("Hi");
  SeeTitle(seen);
  ChooseItem(FileMenu, SaveItem);
  EnterFileName("bild.ans");
  ChooseAnsi();
  SeeTitle(seen);
  hl::Type("!");
  SeeTitle(seen);
  // New drops the name but not the mark, because the work typed since the save is on no disk.
  ChooseItem(FileMenu, NewItem);
  SeeTitle(seen);
  ChooseItem(FileMenu, OpenItem);
  EnterFileName("bild.ans");
  SeeTitle(seen);
  // Everything above is only a script until this call plays it, which is why the six titles are
  // compared afterwards.
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"ansimal", "ansimal *", "ansimal \u2013 bild.ans",
                                            "ansimal \u2013 bild.ans *", "ansimal *",
                                            "ansimal \u2013 bild.ans"}));
}

TEST(WindowTitle, AStartFileNamesThePictureEvenBeforeItExists) {
  ScratchFolder folder{"title"};
  // Only alt.ans is on disk. The other two names do not exist, and still they are shown, without
  // the mark for unsaved changes.
  WriteHost(folder.Host("alt.ans"), "Hi\r\n");
  struct Case {
    const char* arg;
    const char* title;
  } cases[] = {
      {"alt.ans", "ansimal \u2013 alt.ans"},
      {"neu.ans", "ansimal \u2013 neu.ans"},
      {"gr\xC3\xBC\xC3\x9F" ".ans", "ansimal \u2013 gr\u00FC\u00DF.ans"},  // code page 437 has both
  };
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    Begin();
    SeeTitle(seen);
    ASSERT_EQ(RunEditor(c.arg), 0);
    EXPECT_EQ(seen, std::vector<std::string>{c.title}) << c.arg;
  }
}
