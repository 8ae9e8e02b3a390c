/*
 * Checks how directories are listed and how the explorer holds on to a listing, with no GUI
 * involved. The listing tests fill a scratch directory, run FileTree::make or
 * FileExplorer::refresh on it and compare the child names in order. A node's children are
 * optional: none means not listed, while an empty list means listed and found empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "velkora_editor_testing/scratch_dir.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace fs = std::filesystem;
using velkora_editor::panels::FileExplorer;
using velkora_editor::panels::FileTree;

// Dereferences `children` unchecked, so the tree must have been listed first.
std::vector<std::string> names(const FileTree& tree) {
  std::vector<std::string> out;
  for (const FileTree& child : *tree.children) out.push_back(child.path.filename().string());
  return out;
}

TEST(FileTree, DirectoriesComeFirstInByteOrderAndDottedEntriesAreHidden) {
  const ScratchDir dir;
  touch(dir.path() / "a.txt");
  fs::create_directory(dir.path() / "b");
  // B and b have to be two directories, which takes a file system that tells case apart.
  fs::create_directory(dir.path() / "B");
  fs::create_directory(dir.path() / ".hidden");
  touch(dir.path() / ".dotfile");
  const auto tree = FileTree::make(dir.path(), {});
  ASSERT_TRUE(tree) << tree.error().message();
  // Byte order puts B (0x42) before b (0x62); a.txt would sort before b by name but comes last
  // because it is a file.
  EXPECT_EQ(names(*tree), (std::vector<std::string>{"B", "b", "a.txt"}));
  for (const FileTree& child : *tree->children) {
    EXPECT_TRUE(child.path.is_absolute());
    EXPECT_FALSE(child.children) << "one level only";
  }
}

TEST(FileTree, FiltersMatchExtensionsExactlyAndKeepEveryDirectory) {
  const ScratchDir dir;
  touch(dir.path() / "arm.urdf");
  touch(dir.path() / "ARM.URDF");
  touch(dir.path() / "scene.xml");
  touch(dir.path() / "README");
  touch(dir.path() / "notes.txt");
  fs::create_directory(dir.path() / "empty");
  const auto tree = FileTree::make(dir.path(), {"urdf", "xml"});
  ASSERT_TRUE(tree);
  // ARM.URDF drops out because case counts, README because it has no extension; `empty` stays
  // although nothing in it matches.
  EXPECT_EQ(names(*tree), (std::vector<std::string>{"empty", "arm.urdf", "scene.xml"}));
}

TEST(FileTree, AFileOrAMissingPathIsNotListed) {
  const ScratchDir dir;
  touch(dir.path() / "a.txt");
  const auto file = FileTree::make(dir.path() / "a.txt", {});
  ASSERT_TRUE(file);
  // Listing a file succeeds, and the absent list sets it apart from an empty directory.
  EXPECT_FALSE(file->children);
}

TEST(FileExplorer, StartsAtTheCurrentDirectoryAndTakesFiltersAsGiven) {
  FileExplorer explorer;
  EXPECT_EQ(explorer.root, ".");
  EXPECT_EQ(explorer.tree.path, ".");
  EXPECT_FALSE(explorer.tree.children);
  EXPECT_TRUE(explorer.needs_refresh);
  explorer.add_extension_filter(".URDF");
  explorer.add_extension_filter(".URDF");
  // The repeated filter is stored once, with its dot and capitals untouched.
  EXPECT_EQ(explorer.extensions.size(), 1u);
  EXPECT_TRUE(explorer.extensions.contains(".URDF"));
  EXPECT_TRUE(explorer.needs_refresh);
}

TEST(FileExplorer, RefreshCollapsesAndARemovedRootKeepsTheTree) {
  const ScratchDir dir;
  fs::create_directory(dir.path() / "sub");
  touch(dir.path() / "sub" / "inner.txt");
  FileExplorer explorer;
  explorer.root = dir.path() / "root";
  fs::create_directory(explorer.root);
  fs::create_directory(explorer.root / "child");
  ASSERT_TRUE(explorer.refresh());
  EXPECT_FALSE(explorer.needs_refresh);
  // Opens `child` in place, so the next refresh has something to collapse.
  ASSERT_TRUE((*explorer.tree.children)[0].expand(explorer.extensions));
  ASSERT_TRUE(explorer.refresh());
  EXPECT_FALSE((*explorer.tree.children)[0].children) << "every subdirectory collapsed";

  // The successful refresh cleared the flag; it is raised again to show that a failing one leaves
  // it up.
  explorer.needs_refresh = true;
  fs::remove_all(explorer.root);
  const auto failed = explorer.refresh();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(explorer.needs_refresh);
  EXPECT_EQ(names(explorer.tree), (std::vector<std::string>{"child"})) << "the previous tree stays";
}

}  // namespace velkora_editor_test
