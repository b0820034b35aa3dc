// Names through the running editor's Open and Save: host names that code page 437 lists alike
// stay tied to their own rows, typed names that could mean several files or hold a byte no host
// name can hold are refused with the error box, and the folder started in stays the one used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "files/ansi_writer.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace fs = std::filesystem;
namespace hl = pc::headless;

namespace {

constexpr int OpenItem = 1, SaveItem = 2;

const std::string Cat = "\x1B[37m\x1B[40mkot\r\n", Dog = "\x1B[37m\x1B[40mpes\r\n";

void ClickFileRow(int row) {
  hl::Click(230, 90 + 14 * row);
  hl::Wait(5);
}
void ClickDirRow(int row) {
  hl::Click(360, 90 + 14 * row);
  hl::Wait(20);
}
std::string CurrentHostFolder() {
  std::string host;
  int error;
  return pc::DosHostPath(pc::DosCurrentDir(), host, error) ? host : "";
}
void ClickOk() {
  hl::Click(340, 62);
  hl::Wait(20);
}

// The name field as typed: each piece of text, with a left arrow (00h, then its scan code
// 4Bh, as the field takes it) between two pieces.
void TypeWithLeftArrow(const std::vector<std::string>& pieces) {
  hl::Click(250, 62);
  for (int i = 0; i < 5; i++) hl::Key(KeyBackspace, 0x0E);
  for (size_t i = 0; i < pieces.size(); i++) {
    if (i) hl::Key(0, 0x4B);
    hl::Type(pieces[i]);
  }
  hl::Key(KeyEnter, 0x1C);
  hl::Wait(20);
}

std::string FirstRow() {
  std::string text;
  for (int x = 0; x < 3; x++) text += static_cast<char>(CharPlane[x][0]);
  return text;
}

}  // namespace

TEST(FileNames, RowsListedAlikeOpenAndSaveTheirOwnFilesAndTypedNamesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // host name, bytes
    std::function<void(Screen& box)> script;
    std::string picture;  // first three characters of the canvas afterwards
    int error;            // the error box shown, DosOk for none
    std::vector<std::pair<std::string, std::string>> after;  // "" for the picture as saved
  };
  const std::vector<std::pair<std::string, std::string>> Pets = {{"кот.ans", Cat},
                                                                {"пёс.ans", Dog}};
  const Case cases[] = {
      {"the first row opens its own file", Pets,
       [](Screen&) { ChooseItem(FileMenu, OpenItem); ClickFileRow(0); ClickOk(); }, "kot",
       pc::DosOk, Pets},
      {"the second row opens its own file", Pets,
       [](Screen&) { ChooseItem(FileMenu, OpenItem); ClickFileRow(1); ClickOk(); }, "pes",
       pc::DosOk, Pets},
      {"saving over the second row writes the second", Pets,
       [](Screen&) {
         ChooseItem(FileMenu, OpenItem);
         ClickFileRow(0);
         ClickOk();
         ChooseItem(FileMenu, SaveItem);
         ClickFileRow(1);
         ClickOk();
         ChooseAnsi();
         Answer(KeyEnter);  // yes, overwrite
       },
       "kot", pc::DosOk, {{"кот.ans", Cat}, {"пёс.ans", ""}}},
      {"a typed name both are listed as does not open", Pets,
       [](Screen& box) {
         ChooseItem(FileMenu, OpenItem);
         EnterFileName("???.ans");
         CaptureAt(box);
         Answer(KeyEnter);
       },
       "   ", pc::DosNameAmbiguous, Pets},
      {"a typed name both are listed as is not saved over", Pets,
       [](Screen& box) {
         hl::Type("neu");
         ChooseItem(FileMenu, SaveItem);
         EnterFileName("???.ans");
         ChooseAnsi();
         CaptureAt(box);
         Answer(KeyEnter);
       },
       "neu", pc::DosNameAmbiguous, Pets},
      {"byte 0 typed after a name that exists", {{"bild", "old"}},
       [](Screen& box) {
         hl::Type("neu");
         ChooseItem(FileMenu, SaveItem);
         TypeWithLeftArrow({"bild", ".ans"});
         ChooseAnsi();
         CaptureAt(box);
         Answer(KeyEnter);
       },
       "neu", pc::DosNameInvalid, {{"bild", "old"}}},
      {"byte 0 typed to open", {{"bild", Cat}},
       [](Screen& box) {
         ChooseItem(FileMenu, OpenItem);
         TypeWithLeftArrow({"bild", ""});
         CaptureAt(box);
         Answer(KeyEnter);
       },
       "   ", pc::DosNameInvalid, {{"bild", Cat}}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder("names");
    for (const auto& [name, bytes] : c.files) WriteHost(folder.Host(name), bytes);
    Begin();
    Screen box;
    c.script(box);
    EXPECT_EQ(RunEditor(), 0) << c.what;
    EXPECT_EQ(FirstRow(), c.picture) << c.what;
    if (c.error != pc::DosOk) {
      EXPECT_TRUE(ErrorBoxShows(box, c.error)) << c.what;
    }
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.after) {
      names.push_back(name);
      EXPECT_TRUE(ReadHost(folder.Host(name)) == (bytes.empty() ? EncodeAnsi() : bytes))
          << c.what << ": " << name;
    }
    EXPECT_EQ(ListHost(folder.Dir), names) << c.what;
  }
}

// Started in "Кино" beside "Лето" (both listed as "????"), Open lists and Save writes in the
// folder started in.
TEST(FileNames, StartFolderBesideASiblingListedAlikeIsTheOneUsed) {
  ScratchFolder folder("start");
  fs::create_directories(folder.Host("Кино"));
  fs::create_directories(folder.Host("Лето"));
  WriteHost(folder.Host("Кино/k.ans"), Cat);
  WriteHost(folder.Host("Лето/l.ans"), Dog);
  ASSERT_EQ(chdir("Кино"), 0);
  Begin();
  ChooseItem(FileMenu, OpenItem);
  ClickFileRow(0);
  ClickOk();
  ChooseItem(FileMenu, SaveItem);
  EnterFileName("neu.ans");
  ChooseAnsi();
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(FirstRow(), "kot");
  EXPECT_TRUE(ReadHost(folder.Host("Кино/neu.ans")) == EncodeAnsi());
  EXPECT_EQ(ListHost(folder.Host("Лето")), std::vector<std::string>{"l.ans"});
}

// Started in "Лето", browsed to its sibling "Кино" (both "????"): at the end the folder started
// in is current again, not the sibling its name also fits.
TEST(FileNames, TheEndReturnsToTheStartFolderNotASiblingListedAlike) {
  ScratchFolder folder("return");
  fs::create_directories(folder.Host("Кино"));
  fs::create_directories(folder.Host("Лето"));
  ASSERT_EQ(chdir("Лето"), 0);
  Begin();
  ChooseItem(FileMenu, OpenItem);
  ClickDirRow(5);  // ".."
  ClickDirRow(6);  // "Кино", sorted before "Лето"
  std::string browsed;
  hl::Then([&] { browsed = CurrentHostFolder(); });
  hl::Click(400, 62);  // Abbruch
  hl::Wait(20);
  EXPECT_EQ(RunEditor(), 0);
  EXPECT_EQ(browsed, folder.Host("Кино"));
  EXPECT_EQ(CurrentHostFolder(), folder.Host("Лето"));
}

TEST(FileNames, StartFolderThatIsGoneRefusesToStart) {
  ScratchFolder folder("gone");
  fs::create_directories(folder.Host("weg"));
  ASSERT_EQ(chdir("weg"), 0);
  ASSERT_EQ(rmdir(folder.Host("weg").c_str()), 0);
  Begin();
  EXPECT_EQ(RunEditor(), 1);
}

// "ansimal пёс.ans" beside an existing "кот.ans" (both listed as "???.ans"): the first save
// offers the start file's name, and taking it writes the start file, not the other one.
TEST(FileNames, StartFileListedLikeAnExistingOneIsTheFileSaved) {
  ScratchFolder folder("start-alike");
  WriteHost(folder.Host("кот.ans"), Cat);
  Begin();
  hl::Type("neu");
  ChooseItem(FileMenu, SaveItem);
  ClickOk();  // the offered name, nothing selected
  ChooseAnsi();
  Answer(KeyEsc);  // would refuse an overwrite question, if one came
  EXPECT_EQ(RunEditor("пёс.ans"), 0);
  EXPECT_TRUE(ReadHost(folder.Host("пёс.ans")) == EncodeAnsi());
  EXPECT_TRUE(ReadHost(folder.Host("кот.ans")) == Cat);
}
