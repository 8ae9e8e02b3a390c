// The files panel over a scratch directory: going up, refreshing, opening directories
// and loading a clicked file.

#include "tarvenapp/ui/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "support/panel_app.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_testing/scratch_folder.hpp"
#include "app_framework/ecs/observers.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/io/vsd/vsd_loader_plugin.hpp"
#include "tarvenapp/io/vsd/vsd_loading_task.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace tarvenapp::ui::files {
namespace {

namespace fs = std::filesystem;
using velkora_editor::editor::PlayState;
using velkora_editor::panels::FileExplorer;

// The scene loader is there, so a clicked file starts a real load.
// Rows from the top: "..", the root, its directory "sub", its file "model.txt".
constexpr int kUpRow = 0;
// Row 1, the root itself, is not clicked by any test and has no constant.
constexpr int kSubRow = 2;
constexpr int kFileRow = 3;

// A files panel with an explorer on `root`. The loader plugin is added during setup, while the
// explorer is inserted once the base is built.
struct FilesApp : tarvenapp_test::PanelApp {
  explicit FilesApp(fs::path root)
      : PanelApp(tarvensim::TarvenSim{}, tarvenapp_test::editor(PlayState::Editor, false), std::make_shared<Files>(),
                 [](app_framework::app::App& app) { app.add_plugins(tarvenapp::io::vsd::VsdLoaderPlugin{}); }) {
    FileExplorer explorer;
    explorer.root = std::move(root);
    app.insert_resource(std::move(explorer));
    // Draws a frame with the explorer in place, so that the rows exist before a test clicks one.
    app.update();
  }
  FileExplorer& explorer() { return app.world().resource<FileExplorer>(); }
  void click_row(int row) { click(row_point(row, 40.0f)); }
};

/// The test's own folder, holding a folder "sub" and a file "model.txt".
struct Scratch : tarven_testing::ScratchFolder {
  // The base makes the folder first, so `path()` can be used here. The file's text is no scene:
  // the tests look at the start of a load and not at its success.
  Scratch() : ScratchFolder("tarvenapp_files_panel") {
    fs::create_directories(path() / "sub");
    write("model.txt", "not a model");
  }
};

TEST(FilesPanel, WithoutAnExplorerThePanelSaysSo) {
  // The plain PanelApp is used because FilesApp would insert the explorer that has to be absent
  // here.
  tarvenapp_test::PanelApp app(tarvensim::TarvenSim{}, tarvenapp_test::editor(PlayState::Editor, false),
                               std::make_shared<Files>());
  EXPECT_EQ(app.frame().text, "File explorer unavailable\n");
}

TEST(FilesPanel, UpGoesToTheAbsoluteParentAndStaysAtTheRoot) {
  struct Case {
    fs::path from;
    fs::path to;
  };
  const Scratch scratch;
  // The parent can't be taken from the path as written: "." has an empty parent path, and that of
  // "sub/" is "sub" itself, so the root has to be made absolute and the trailing slash dropped
  // first. "/" is its own parent.
  const Case cases[] = {{".", fs::current_path().parent_path()},
                        {scratch.path() / "sub", scratch.path()},
                        {scratch.path() / "sub/", scratch.path()},
                        {"/", "/"}};
  for (const Case& c : cases) {
    FilesApp app(c.from);
    app.click_row(kUpRow);
    EXPECT_EQ(app.explorer().root, c.to) << c.from;
    // The tree is checked apart from the root, since a root that moved without a new listing would
    // leave the old rows on show.
    EXPECT_EQ(app.explorer().tree.path, c.to) << "refreshed from " << c.from;
  }
}

TEST(FilesPanel, AFailedRefreshIsLoggedAndKeepsTheTree) {
  const Scratch scratch;
  FilesApp app(scratch.path());
  // Capturing starts after the app has drawn its first listing, so the count below covers just the
  // failing refresh.
  const tarven_log_testing::LogCapture log;
  app.explorer().root = scratch.path() / "gone";
  app.explorer().needs_refresh = true;
  // Exactly one frame: the request stays pending after a failure, so further frames could log the
  // error again.
  app.app.update();
  EXPECT_EQ(tarvenapp_test::count_of(log.text(),
                                     "tarvenapp::ui::files|error|Failed to refresh file list: No such file or directory"),
            1)
      << log.text();
  EXPECT_EQ(app.explorer().tree.path, scratch.path());
  // The flag is still set, so the failed request isn't lost.
  EXPECT_TRUE(app.explorer().needs_refresh);
}

TEST(FilesPanel, AClickedFileIsSelectedAndLoadedOnce) {
  const Scratch scratch;
  const fs::path& root = scratch.path();
  FilesApp app(root);
  // The observer is kept by the world, so the counter is shared with it by value and not captured
  // as a reference to a local.
  auto loads = std::make_shared<int>(0);
  app_framework::ecs::add_observer<tarvenapp::event::SceneLoadEvent>(
      app.app.world(),
      [loads](const app_framework::ecs::Trigger<tarvenapp::event::SceneLoadEvent>& t, app_framework::ecs::Commands&) {
        // A load can pass through several stages; counting a single one makes the counter the
        // number of loads started.
        if (t.event == tarvenapp::event::SceneLoadEvent{tarvenapp::event::SceneLoadStage::LoadingDescriptor}) ++*loads;
      });
  // One click both selects and loads a file, whereas a directory is entered by a double click.
  app.click_row(kFileRow);
  EXPECT_EQ(app.explorer().selected, root / "model.txt");
  EXPECT_EQ(*loads, 1) << "one load of a file whatever its extension";
}

TEST(FilesPanel, ADoubleClickedDirectoryBecomesTheCurrentOne) {
  const Scratch scratch;
  const fs::path& root = scratch.path();
  FilesApp app(root);
  app.double_click(app.row_point(kSubRow, 40.0f));
  EXPECT_EQ(app.explorer().root, root / "sub");
  EXPECT_EQ(app.explorer().tree.path, root / "sub");
  // Entering a directory must not be taken for choosing a file, which would start a load.
  EXPECT_FALSE(app.app.world().contains_resource<tarvenapp::io::vsd::VsdLoadingTask>());
}

TEST(FilesPanel, ADirectoryWhoseListingFailsIsStillEnteredSilently) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from listing a directory";
  const Scratch scratch;
  const fs::path& root = scratch.path();
  // Taken away before the app starts. The parent can still be listed, so "sub" keeps its row and
  // just its own listing fails.
  fs::permissions(root / "sub", fs::perms::none);
  FilesApp app(root);
  const tarven_log_testing::LogCapture log;
  app.double_click(app.row_point(kSubRow, 40.0f));
  // Restored before the checks, so the folder is accessible again whatever they find.
  fs::permissions(root / "sub", fs::perms::owner_all);
  EXPECT_EQ(app.explorer().root, root / "sub");
  // Unlike after a plain refresh, root and tree now differ: the explorer is in "sub" while the
  // rows are still those of the parent.
  EXPECT_EQ(app.explorer().tree.path, root) << "the old listing stays on show";
  EXPECT_EQ(tarvenapp_test::count_of(log.text(), "tarvenapp::ui::files|"), 0) << log.text();
}

}  // namespace
}  // namespace tarvenapp::ui::files
