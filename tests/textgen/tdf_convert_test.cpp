// The converter on TheDraw font files made here: the listing of --info, each kind written as a
// font module with --font (and --style), and damaged files or wrong numbers in one line, exit 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/host_files.h"
#include "support/session.h"
#include "support/tdf_builder.h"

namespace {

// Runs the ansimal-convert binary through the shell and compares its exit code, its two output
// streams and the written module with the expected bytes. Before each test the fixture writes
// three.tdf, with one font of each kind, into its scratch folder. Tool sends both streams to files
// there and returns them as strings, since the next run overwrites the files.
struct ToolRun {
  int code;
  std::string out, err;
};

struct TdfConvert : ::testing::Test {
  // Stands before dir, which is initialized from it: members are built in the order of their
  // declaration.
  session::ScratchFolder folder{"tdfconvert"};
  std::string dir = folder.Dir;
  ToolRun Tool(const std::string& args) {
    std::string cmd = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-convert " + args + " >" + dir + "/out 2>" + dir + "/err";
    // std::system returns a wait status, not an exit code. The -1 for a run that did not exit
    // normally matches neither the 0 nor the 1 the tests expect.
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHost(dir + "/out"), ReadHost(dir + "/err")};
  }
  void SetUp() override {
    WriteHost(dir + "/three.tdf",
              tdf::File({{"UMRISS", tdf::Outline, 0, {{'A', tdf::Glyph(3, 2, {"EAF", "@KB"})}}},
                         {"KLOTZ", tdf::Block, 40, {{'0', tdf::Glyph(2, 1, {"\xDB\xDC"})}, {'Z', tdf::Glyph(3, 2, {"\xDF", "", "xy"})}}},
                         {"FARBE", tdf::Colour, 2, {{'!', tdf::Glyph(2, 1, {tdf::Coloured("!", 0x9C) + "&"})}}}}));
  }
};

}  // namespace

TEST_F(TdfConvert, InfoListsTheFontsFromOne) {
  ToolRun r = Tool("--info " + dir + "/three.tdf");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "1: UMRISS (outline, spacing 0, 1 letters): A\n"
            "2: KLOTZ (block, spacing 40, 2 letters): 0Z\n"
            "3: FARBE (colour, spacing 2, 1 letters): !\n");
}

// The outline row EAF becomes D5 CD BB in the default style and DA C4 BF in style 1, and @ becomes
// a blank. KLOTZ's Z declares height 2 but has three rows, and the module says 3. Spacing, colour
// attributes and the & mark do not reach the module.
TEST_F(TdfConvert, EachKindBecomesAFontModule) {
  struct Case {
    std::string options, module;
  } cases[] = {
      {"", "ansimal font module from the TheDraw font UMRISS (outline)\r\n>A\r\n3\r\n2\r\n\xD5\xCD\xBB\r\n \xC0\xC4\r\n"},
      {"--style 1 ", "ansimal font module from the TheDraw font UMRISS (outline)\r\n>A\r\n3\r\n2\r\n\xDA\xC4\xBF\r\n \xC0\xC4\r\n"},
      {"--font 2 ", "ansimal font module from the TheDraw font KLOTZ (block)\r\n>0\r\n2\r\n1\r\n\xDB\xDC\r\n"
                    ">Z\r\n3\r\n3\r\n\xDF\r\n\r\nxy\r\n"},
      {"--font 3 ", "ansimal font module from the TheDraw font FARBE (colour)\r\n>!\r\n2\r\n1\r\n!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ToolRun r = Tool(c.options + dir + "/three.tdf " + dir + "/out.chr");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadHost(dir + "/out.chr"), c.module);
  }
}

TEST_F(TdfConvert, DamagedFilesAndWrongNumbersGiveOneLineAndExitOne) {
  WriteHost(dir + "/bad.tdf", "\x13TheDraw FONTS file\x1A\x55\xAA\x00\xFF");
  WriteHost(dir + "/none.tdf", "not a font file at all, not at all");
  // Font numbers are tried on both sides of the valid 1 to 3. Font 2 itself exists, so the last
  // line fails over its .ans target.
  const std::string cases[] = {
      "--info " + dir + "/bad.tdf",
      "--info " + dir + "/none.tdf",
      "--info " + dir + "/missing.tdf",
      dir + "/bad.tdf " + dir + "/out.chr",
      "--font 4 " + dir + "/three.tdf " + dir + "/out.chr",
      "--font 0 " + dir + "/three.tdf " + dir + "/out.chr",
      "--style 20 " + dir + "/three.tdf " + dir + "/out.chr",
      "--font 2 " + dir + "/three.tdf " + dir + "/out.ans",
  };
  for (const std::string& args : cases) {
    ToolRun r = Tool(args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
}

// The module is read by its marker lines: a glyph row or a font name that would read as one
// must not become one, or the letter it names gets another letter's rows.
TEST_F(TdfConvert, RowsAndNamesThatLookLikeMarkersStayRows) {
  WriteHost(dir + "/marks.tdf",
            tdf::File({{"N\r\n>B\r\n", tdf::Block, 1,
                        {{'A', tdf::Glyph(2, 2, {">B", "ab"})}, {'B', tdf::Glyph(1, 1, {"b"})}}}}));
  ToolRun r = Tool(dir + "/marks.tdf " + dir + "/marks.chr");
  EXPECT_EQ(r.code, 0) << r.err;
  // Each CR and LF in the name comes out as a blank, which keeps >B inside the first line. The row
  // >B gets one trailing blank and so differs from a marker line, while the width stays 2.
  EXPECT_EQ(ReadHost(dir + "/marks.chr"),
            "ansimal font module from the TheDraw font N  >B   (block)\r\n"
            ">A\r\n2\r\n2\r\n>B \r\nab\r\n"
            ">B\r\n1\r\n1\r\nb\r\n");
}
