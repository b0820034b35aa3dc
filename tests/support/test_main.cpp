// The test program's entry: every run gets a scratch folder of its own as testing::TempDir().
// CTest runs each test as its own process, many side by side and next to other builds' runs,
// so fixed names under one shared /tmp would be written and removed by several runs at once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

// What keeps side-by-side runs apart: a folder of this run alone, not the shared /tmp.
TEST(TestScratch, TempDirIsAFolderOfThisRunAlone) {
  const std::string dir = testing::TempDir();
  EXPECT_NE(dir, "/tmp/");
  EXPECT_NE(dir.find("/ansimal-tests-"), std::string::npos) << dir;
  EXPECT_EQ(std::filesystem::status(dir).permissions(), std::filesystem::perms::owner_all) << dir;
}

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/ansimal-tests-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("ansimal_tests: no scratch folder");
    return 1;
  }
  setenv("TEST_TMPDIR", pattern.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  return result;
}
