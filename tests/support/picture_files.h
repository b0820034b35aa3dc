// Tests of picture files: each starts on a started headless PC with a blank picture and no SAUCE
// record, and keeps its files in a fresh folder below /tmp that goes afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/sauce.h"
#include "hosts/headless/headless.h"
#include "pc/dos.h"
#include "support/host_files.h"

struct PictureFiles : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/ansimal-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    pc::headless::Start();
    CanvasReset();
    SauceReset();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // The bytes as in.ans, read through the editor's reader and saved again as "Ansi" in out.ans.
  std::string OpenAndSave(const std::string& bytes) {
    WriteHost(Path("in.ans"), bytes);
    EXPECT_EQ(ReadAnsi(OnC(Path("in.ans"))), pc::DosOk);
    EXPECT_EQ(WriteAnsi(OnC(Path("out.ans"))), pc::DosOk);
    return ReadHost(Path("out.ans"));
  }
};
