/*
 * Exercises writeFileAtomic and readFile on real files in scratch directories. Writes are judged
 * by what remains on disk: the destination is either replaced whole or left alone, and the
 * temporary file beside it is gone. Standard output is captured where a failure has to print its
 * line.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/scratch.hpp"
#include "tarven_ibl_baker/file_helper.hpp"

namespace {

using ibl_test::captured_stdout;

TEST(WriteFileAtomic, IntoAMissingDirectoryFailsNamingTheTemporaryFileAndLeavesNoFile) {
  const std::filesystem::path path = ibl_test::scratch_dir() / "missing" / "cache.bin";
  // Starts as true, so the false expected below can only come from the call.
  bool written = true;
  const std::string out = captured_stdout([&] { written = IBLLib::writeFileAtomic(path.c_str(), "abc", 3); });
  EXPECT_FALSE(written);
  EXPECT_EQ(out, "Failed to open file " + path.string() + ".tmp." + std::to_string(getpid()) + "\n");
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST(WriteFileAtomic, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  const std::filesystem::path path = dir / "cache.bin";
  // The unnamed stream closes at the end of this statement, so the old contents are on disk before
  // they are replaced.
  std::ofstream(path) << "old contents";
  ASSERT_TRUE(IBLLib::writeFileAtomic(path.c_str(), "new", 3));
  std::vector<char> bytes;
  ASSERT_TRUE(IBLLib::readFile(path.c_str(), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  // One entry is the destination alone; a leftover temporary file would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_FALSE(IBLLib::writeFileAtomic(nullptr, "x", 1));
}

TEST(WriteFileAtomic, AFailedRenameLeavesTheDestinationAsItWas) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  const std::filesystem::path path = dir / "taken";
  std::filesystem::create_directories(path / "inside");  // a non-empty directory cannot be renamed over
  EXPECT_FALSE(IBLLib::writeFileAtomic(path.c_str(), "abc", 3));
  EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
  // The iterator does not descend into subdirectories, so the one entry is the destination and the
  // temporary file must be gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(ReadFile, AnEmptyFileIsFalseAndAMissingOneSaysSo) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  std::ofstream(dir / "empty");
  std::vector<char> bytes;
  // An empty file gives the same false as a missing one; the result alone does not tell them
  // apart.
  EXPECT_FALSE(IBLLib::readFile((dir / "empty").c_str(), bytes));
  EXPECT_TRUE(bytes.empty());
  const std::filesystem::path missing = dir / "missing";
  bool read = true;
  const std::string out = captured_stdout([&] { read = IBLLib::readFile(missing.c_str(), bytes); });
  EXPECT_FALSE(read);
  EXPECT_EQ(out, "Failed to open file " + missing.string() + "\n");
}

}  // namespace
