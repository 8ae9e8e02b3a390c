/*
 * Checks the texts of load errors, the include stack that finds cycles, the loader that reads from
 * disk, and path normalisation. The include checker is driven through guards: a successful entry
 * hands one out, and its destruction takes the last entry off the stack. The loader test works in
 * a directory of its own, made before it and removed after it. The path checks compare text alone
 * and create no files.
 */
#include "common_compiler/error.hpp"
#include "common_compiler/include_checker.hpp"
#include "common_compiler/load.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <unistd.h>

namespace {

using common_compiler::CycleIncludeChecker;
using common_compiler::MockAsyncLoader;
using common_compiler::error::CycleIncludeErr;
using common_compiler::error::LoadError;

TEST(LoadError, DisplayAndDebug) {
  std::error_code ec(ENOENT, std::generic_category());
  struct Case {
    LoadError error;
    const char* message;
    const char* debug;
  };
  // message() gives the plain text, while debug() names the variant and quotes its strings, so the
  // line break in the last case shows as a backslash and an n.
  const Case cases[] = {
      {{LoadError::Parse{"bad"}}, "bad", "Parse(\"bad\")"},
      {{LoadError::IoError{{"/w/a.json", {ec, "No such file or directory"}, "read_to_buf failed"}}},
       "read_to_buf failed: /w/a.json: No such file or directory",
       "IoError(PathError { path: \"/w/a.json\", e: \"No such file or directory\", desc: \"read_to_buf failed\" })"},
      {{LoadError::Compile{"usd"}}, "usd", "Compile(\"usd\")"},
      {{LoadError::InvalidExtension{"m.abc"}}, "Invalid extension: m.abc", "InvalidExtension(\"m.abc\")"},
      {{LoadError::InvalidPath{"/w/m.usd", "filesystem-backed USD source is not a file"}},
       "Invalid path `/w/m.usd`: filesystem-backed USD source is not a file",
       "InvalidPath { path: \"/w/m.usd\", reason: \"filesystem-backed USD source is not a file\" }"},
      {{LoadError::CycleInclude{{"Cycle include detected:\na"}}}, "Cycle include detected:\na",
       "CycleInclude(CycleIncludeErr(\"Cycle include detected:\\na\"))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(CycleIncludeChecker, FindsCyclesLexically) {
  CycleIncludeChecker checker;
  auto top = checker.enter("/w/scene.json");
  ASSERT_TRUE(top.has_value());
  {
    auto arm = checker.enter("/w/arm.json");
    ASSERT_TRUE(arm.has_value());
    // Normalises to /w/scene.json without asking the file system, so it meets the first entry
    // again although the text differs.
    auto again = checker.enter("/w/x/../scene.json");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message(), "Cycle include detected:\n/w/scene.json\n -> /w/arm.json\n -> /w/scene.json");
  }
  // The refused entry stays (the load is abandoned); the arm's guard removed the last one.
  EXPECT_EQ(checker.stack(), (std::vector<std::filesystem::path>{"/w/scene.json", "/w/arm.json"}));
}

TEST(CycleIncludeChecker, GuardsLeaveInReverseOrder) {
  CycleIncludeChecker checker;
  auto top = checker.enter("/w/a.xml");
  ASSERT_TRUE(top.has_value());
  {
    auto b = checker.enter("/w/b.xml");
    auto c = checker.enter("a.xml");  // relative: a different entry
    ASSERT_TRUE(b.has_value());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(checker.stack().size(), 3u);
  }
  EXPECT_EQ(checker.stack(), (std::vector<std::filesystem::path>{"/w/a.xml"}));
  // The guard is a temporary that dies with this statement, so /w/b.xml is gone again before the
  // next entry; otherwise the chain in the message below would list it.
  EXPECT_TRUE(checker.enter("/w/b.xml").has_value());
  auto self = checker.enter("/w//a.xml");
  ASSERT_FALSE(self.has_value());
  EXPECT_EQ(self.error().message(), "Cycle include detected:\n/w/a.xml\n -> /w/a.xml");
}

class MockAsyncLoaderFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart.
    dir_ = std::filesystem::temp_directory_path() / ("cc-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(MockAsyncLoaderFiles, ReadsAndChecksFiles) {
  MockAsyncLoader loader;
  // The literal is written as a C string, which ends at the zero character, so the file holds just
  // the five bytes "bytes".
  std::ofstream(dir_ / "a.txt") << "bytes\0x";
  std::ofstream(dir_ / "empty.txt");
  std::filesystem::create_symlink(dir_ / "a.txt", dir_ / "link");
  // Its target is never created, so exists(), which follows links, must say false.
  std::filesystem::create_symlink(dir_ / "gone", dir_ / "dangling");

  EXPECT_EQ(loader.try_load_async(dir_ / "a.txt"), "bytes");
  EXPECT_EQ(loader.try_load_async(dir_ / "empty.txt"), "");
  EXPECT_TRUE(loader.exists(dir_ / "link"));
  EXPECT_FALSE(loader.exists(dir_ / "dangling"));
  // A directory exists, yet reading it as a file is refused below.
  EXPECT_TRUE(loader.exists(dir_));
  EXPECT_FALSE(loader.exists(dir_ / "missing"));

  auto missing = loader.try_load_async(dir_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "read_to_buf failed: " + (dir_ / "missing").string() + ": No such file or directory");
  auto directory = loader.try_load_async(dir_);
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().message(), "read_to_buf failed: " + dir_.string() + ": Is a directory");
  // A FIFO would block the read forever: it is refused before it is opened.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  auto pipe = loader.try_load_async(dir_ / "pipe");
  ASSERT_FALSE(pipe.has_value());
  EXPECT_EQ(pipe.error().message(), "read_to_buf failed: " + (dir_ / "pipe").string() + ": not a regular file");
}

TEST(NormalizeSourcePath, Lexical) {
  using common_compiler::normalize_source_path;
  EXPECT_EQ(normalize_source_path("/w/./x/../a.xml"), "/w/a.xml");
  EXPECT_EQ(normalize_source_path("../a/./b"), "../a/b");
  // Nothing lies above the root, so the ".." is dropped. A relative path must keep it, as in the
  // next line, where "a" cancels one ".." and the other stays.
  EXPECT_EQ(normalize_source_path("/../a"), "/a");
  EXPECT_EQ(normalize_source_path("a/../../b"), "../b");
}

}  // namespace
