/*
 * Clicks on the rows of a drawn file tree and checks which clicks choose a path and which only
 * open or close a directory. The panel draws the tree on every update, and a click spans several
 * updates, so the fixture keeps the last path returned.
 */
#include "velkora_editor/panels/file_explorer.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <optional>

#include "velkora_editor_testing/gui_app.hpp"
#include "velkora_editor_testing/scratch_dir.hpp"

namespace velkora_editor_test {

using namespace velkora_editor_testing;

namespace fs = std::filesystem;
using velkora_editor::panels::FileExplorerPanel;
using velkora_editor::panels::FileTree;

/// A tree of B/, b/ and a.txt drawn each frame; rows are 20 high, 4 apart.
class FileTreeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.path() / "B");
    fs::create_directory(dir.path() / "b");
    touch(dir.path() / "a.txt");
    tree = *FileTree::make(dir.path(), {});
    *gui.panel = [this](app_framework::ecs::World&) {
      // Taken before the tree is drawn, so it is the top of row 0, the root's row.
      top = ImGui::GetCursorScreenPos();
      // Frames that return nothing leave `chosen` as it was.
      if (auto path = FileExplorerPanel::show_file_tree(tree, std::nullopt, {})) chosen = path;
    };
    gui.app.update();
  }
  // The pitch is 20 + 4 = 24 and 10 reaches a row's middle: row(3) lies 82 below the top. With the
  // directories closed, child i is in row i + 1.
  ImVec2 row(int index) const { return ImVec2(top.x + 60, top.y + index * 24.0f + 10); }
  const FileTree& child(int index) const { return (*tree.children)[index]; }

  ScratchDir dir;
  GuiApp gui;
  FileTree tree;
  ImVec2 top;
  std::optional<fs::path> chosen;
};

TEST_F(FileTreeRows, AClickOnAFileReturnsItsAbsolutePath) {
  gui.click(row(3));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, fs::absolute(dir.path() / "a.txt"));
}

TEST_F(FileTreeRows, AClickOnADirectoryOnlyTogglesItAndADoubleClickChoosesIt) {
  gui.click(row(2));
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(child(1).children) << "b opened";
  gui.click(row(2));
  EXPECT_FALSE(child(1).children) << "b closed";
  // B is empty, so toggling it on the way shifts no rows between the clicks.
  gui.double_click(row(1));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, fs::absolute(dir.path() / "B"));
}

TEST_F(FileTreeRows, AReopenedDirectoryIsListedAfresh) {
  gui.click(row(1));
  ASSERT_TRUE(child(0).children);
  EXPECT_TRUE(child(0).children->empty());
  touch(dir.path() / "B" / "new.txt");
  gui.click(row(1));
  // The first click closed B; this one opens it and must read the disk again to find new.txt.
  gui.click(row(1));
  ASSERT_TRUE(child(0).children);
  ASSERT_EQ(child(0).children->size(), 1u);
  EXPECT_EQ((*child(0).children)[0].path.filename(), "new.txt");
}

}  // namespace velkora_editor_test
