// The font modules of an installed editor are found beside it, under any prefix: fake prefix
// layouts in a fresh folder, the editor's path handed in as the kernel would report it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/font_drive.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* Name;
  const char* Exe;      // the editor, relative to the fresh folder
  const char* Folder;   // a folder made there, relative too; nullptr for none
  const char* File;     // a plain file made there; nullptr for none
  const char* Expected; // the answer, relative; "" for none
};

const Case Cases[] = {
    {"usr local", "usr/local/bin/ansimal", "usr/local/share/ansimal/fonts", nullptr,
     "usr/local/share/ansimal/fonts"},
    {"own prefix with a blank", "opt/my art/bin/ansimal", "opt/my art/share/ansimal/fonts",
     nullptr, "opt/my art/share/ansimal/fonts"},
    {"build tree", "build/ansimal", "build/share/ansimal/fonts", nullptr, ""},
    {"no fonts installed", "p/bin/ansimal", "p/share/ansimal", nullptr, ""},
    {"fonts is a file", "p/bin/ansimal", "p/share/ansimal", "p/share/ansimal/fonts", ""},
};

}  // namespace

TEST(InstalledFontFolder, FoundBesideTheEditorUnderAnyPrefix) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    char pattern[] = "/tmp/ansimal-prefix-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path root = pattern;
    fs::create_directories((root / c.Exe).parent_path());
    std::ofstream(root / c.Exe) << "";
    if (c.Folder) fs::create_directories(root / c.Folder);
    if (c.File) std::ofstream(root / c.File) << "";
    std::string expected = *c.Expected ? (root / c.Expected).string() : "";
    EXPECT_EQ(InstalledFontFolder((root / c.Exe).string()), expected);
    fs::remove_all(root);
  }
}
