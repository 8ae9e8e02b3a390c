#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarven_fuzz/file_bundle.hpp"
#include "tarven_fuzz/file_set.hpp"

namespace tarven_fuzz {
namespace {

FileBundle split(std::string_view text) {
  return split_bundle({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

using Files = std::vector<std::pair<std::string, std::string>>;

TEST(FileBundle, PlainInputIsTheMainFileAlone) {
  const FileBundle bundle = split("<mujoco/>\n%%fil");
  EXPECT_FALSE(bundle.main_path);
  EXPECT_EQ(bundle.main, "<mujoco/>\n%%fil");
  EXPECT_TRUE(bundle.files.empty());
}

TEST(FileBundle, PartsFollowTheMainFile) {
  const FileBundle bundle = split("main\n%%file a/b.xml\nfirst\n%%file c.obj\nv 1 2 3\n");
  EXPECT_EQ(bundle.main, "main");
  EXPECT_EQ(bundle.files, (Files{{"a/b.xml", "first"}, {"c.obj", "v 1 2 3\n"}}));
}

TEST(FileBundle, LeadingMarkerNamesTheMainFile) {
  const FileBundle bundle = split("%%file scenes/x.json\n{}\n%%file y.json\n[]");
  EXPECT_EQ(bundle.main_path, "scenes/x.json");
  EXPECT_EQ(bundle.main, "{}");
  EXPECT_EQ(bundle.files, (Files{{"y.json", "[]"}}));
}

TEST(FileBundle, PartsWithUnsafePathsAreDropped) {
  const FileBundle bundle =
      split("m\n%%file ../up\nA\n%%file /abs\nB\n%%file a//b\nC\n%%file sp ace\nD\n%%file ok\nE\n%%file no-newline");
  EXPECT_EQ(bundle.main, "m");
  EXPECT_EQ(bundle.files, (Files{{"ok", "E"}}));
}

TEST(FileBundle, PathRule) {
  for (const char* good : {"a", "a/b.c", "x-y_z/1.2", "./a", "a/.hidden"}) EXPECT_TRUE(is_bundle_path(good)) << good;
  for (const char* bad : {"", "/a", "a/../b", "..", "a/", "a b", "a\\b", "a\tb"}) EXPECT_FALSE(is_bundle_path(bad)) << bad;
}

TEST(FileSet, FilesAreKeyedUnderTheScratchRoot) {
  const std::string text = "%%file d/main.xml\n<m/>\n%%file d/e/part.xml\n<p/>";
  const FileSet set = make_file_set({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "default.xml");
  EXPECT_EQ(set.main_path, scratch_root() / "d/main.xml");
  EXPECT_EQ(set.main, "<m/>");
  const auto loader = set.loader();
  EXPECT_EQ(loader.try_load_async(scratch_root() / "d/sub/../e/part.xml").value(), "<p/>");
  EXPECT_TRUE(loader.exists(scratch_root() / "d/main.xml"));
  EXPECT_FALSE(loader.exists(scratch_root() / "default.xml"));
}

TEST(FileSet, WrittenFilesReplaceTheLastInputs) {
  const std::string first = "a\n%%file old.bin\nold";
  make_file_set({reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}, "main").write_files();
  ASSERT_TRUE(std::filesystem::exists(scratch_root() / "old.bin"));
  const std::string second = "b\n%%file sub/new.bin\nnew";
  make_file_set({reinterpret_cast<const std::uint8_t*>(second.data()), second.size()}, "main").write_files();
  EXPECT_FALSE(std::filesystem::exists(scratch_root() / "old.bin"));
  EXPECT_EQ(std::filesystem::file_size(scratch_root() / "sub/new.bin"), 3u);
  EXPECT_FALSE(std::filesystem::exists(scratch_root() / "main"));  // read from memory
  make_file_set({reinterpret_cast<const std::uint8_t*>(second.data()), 1}, "main").write_files();
  EXPECT_FALSE(std::filesystem::exists(scratch_root() / "sub/new.bin"));
}

// A main file written out (the USD stage) goes with the next input too, even when that
// input is a main file alone: earlier inputs never show through to a later one.
TEST(FileSet, WrittenMainFilesReplaceTheLastInputs) {
  const std::string first = "%%file one.usda\nfirst";
  make_file_set({reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}, "main")
      .write_files(FileSet::MainFile::WrittenOut);
  EXPECT_EQ(std::filesystem::file_size(scratch_root() / "one.usda"), 5u);
  const std::string second = "%%file two.usda\nsecond";
  make_file_set({reinterpret_cast<const std::uint8_t*>(second.data()), second.size()}, "main")
      .write_files(FileSet::MainFile::WrittenOut);
  EXPECT_FALSE(std::filesystem::exists(scratch_root() / "one.usda"));
  EXPECT_EQ(std::filesystem::file_size(scratch_root() / "two.usda"), 6u);
}

}  // namespace
}  // namespace tarven_fuzz
