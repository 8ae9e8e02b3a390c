// Files and folders dropped onto the window, as the shell's `FileDragAndDrop` messages,
// into a headless loading app with the scene plug-in (which adds the drop handling).

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/window/window_messages.hpp"
#include "support/loading_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_testing/scratch_folder.hpp"
#include "tarvenapp/drag_drop/drop_resolved_event.hpp"
#include "tarvenapp/drag_drop/native/native_drag_drop_plugin.hpp"
#include "tarvenapp/scene/multibody_scene_plugin.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace tarvenapp_test {
namespace {

namespace fs = std::filesystem;
using velkora_editor::panels::FileExplorer;

// Writes dropped paths as window messages, runs one update and then reads the log, the
// FileExplorer resource and the loader. A folder becomes the explorer's root, a scene file starts
// a load without a Resolved line, and another file is warned about but still resolved into the
// explorer. A resolved path that no longer exists leaves the explorer as it was. Several paths
// dropped together are separate messages handled within the same frame, so they compete for the
// one load that can run.
constexpr const char* kLog = "tarvenapp::drag_drop::native|";

/// The test's own folder holding `files` (empty).
struct FolderWith : tarven_testing::ScratchFolder {
  // The base is constructed first, so the folder is there when `write` puts the files in it.
  explicit FolderWith(const std::vector<std::string>& files) : ScratchFolder("tarvenapp_drop") {
    for (const std::string& file : files) write(file, "");
  }
};

struct DropApp {
  // Unapproved paths are allowed because a drop brings full file system paths, not names relative
  // to the asset root.
  explicit DropApp(bool disable_native_drop = false) : loading(loading_fixtures(), af::asset::UnapprovedPathMode::Allow) {
    // No window shell runs in this app, so the message type is added by hand; `drop` writes into
    // this resource and needs it to exist.
    loading.app.add_message<af::window::FileDragAndDrop>();
    loading.app.add_plugins(tarvenapp::scene::MultibodyScenePlugin(disable_native_drop));
  }
  /// One frame in which `paths` are dropped, in order.
  void drop(const std::vector<fs::path>& paths) {
    // All messages are written before the single update, so the handler meets them in one frame.
    for (const fs::path& path : paths)
      loading.app.world().resource<af::ecs::Messages<af::window::FileDragAndDrop>>().write({{}, path.string()});
    loading.app.update();
  }
  const FileExplorer& explorer() { return loading.app.world().resource<FileExplorer>(); }

  LoadingApp loading;
};

/// How many lines of `text` hold `line`.
std::size_t count(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  // Moves on by one character after a hit, so it counts occurrences: a line holding the text twice
  // adds 2.
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

void expect_logged(const std::string& text, const std::vector<std::string>& lines) {
  // Expects one occurrence of each text, so a message logged twice fails like a missing one. The
  // order of the lines is not checked.
  for (const std::string& line : lines) EXPECT_EQ(count(text, kLog + line), 1u) << line << "\nin:\n" << text;
}

TEST(NativeDrop, AFolderBecomesTheExplorersRootAndIsLoggedAsSwitchedAndResolved) {
  const FolderWith folder({"b.xml", "a.txt"});
  const fs::path& dir = folder.path();
  DropApp app;
  tarven_log_testing::LogCapture log;
  app.drop({dir});
  // The counts describe what was dropped, not what it contains: the folder holds two files, yet
  // the line says files=0, dirs=1.
  expect_logged(log.text(), {"info|[NativeDragDrop] Native drop: \"" + dir.string() + "\"",
                             "info|[NativeDragDrop] Directory dropped, updating file explorer",
                             "info|[NativeDragDrop] FileExplorer switched to: " + dir.string(),
                             "info|[NativeDragDrop] Resolved: mount=file://, tree_delta=root=" + dir.string() +
                                 ", files=0, dirs=1"});
  EXPECT_EQ(app.explorer().root, dir);
  EXPECT_EQ(app.explorer().tree.path, dir);
  ASSERT_TRUE(app.explorer().tree.children.has_value());
  ASSERT_EQ(app.explorer().tree.children->size(), 2u);
  // The files were created with b.xml first, so finding a.txt in front shows that the listing is
  // sorted.
  EXPECT_EQ(app.explorer().tree.children->front().path, dir / "a.txt");
  // The folder contains b.xml, but dropping a folder does not load the scene files in it.
  EXPECT_FALSE(app.loading.loading());
}

TEST(NativeDrop, AFileThatIsNoSceneIsReportedAndTheExplorerHoldsItsTree) {
  // The extension test is exact: only URDF is taken in upper case as well.
  const FolderWith folder({"scene.XML", "notes.txt", "README"});
  const fs::path& dir = folder.path();
  // An upper-case extension, a foreign one and none at all. The warning does not end the handling
  // in any of these cases: the file still goes on to the explorer and is counted as files=1.
  for (const char* name : {"scene.XML", "notes.txt", "README"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    DropApp app;
    tarven_log_testing::LogCapture log;
    app.drop({file});
    expect_logged(log.text(), {"warning|[NativeDragDrop] Unsupported file type: " + file.string(),
                               "info|[NativeDragDrop] FileExplorer switched to: " + file.string(),
                               "info|[NativeDragDrop] Resolved: mount=file://, tree_delta=root=" + file.string() +
                                   ", files=1, dirs=0"});
    EXPECT_EQ(app.explorer().tree.path, file);
    EXPECT_FALSE(app.explorer().tree.children.has_value()) << "a file lists nothing";
    EXPECT_FALSE(app.loading.loading());
    EXPECT_TRUE(app.loading.happened->empty());
  }
}

TEST(NativeDrop, AResolvedPathThatIsGoneKeepsTheExplorersTree) {
  const FolderWith folder({"kept.txt"});
  const fs::path& dir = folder.path();
  DropApp app;
  // Gives the explorer a root and a tree first, so that there is something to keep when the second
  // drop fails.
  app.drop({dir});
  const fs::path missing = dir / "missing.txt";
  tarven_log_testing::LogCapture log;
  app.drop({missing});
  expect_logged(log.text(), {"error|[NativeDragDrop] Failed to set FileExplorer directory: " + missing.string()});
  EXPECT_EQ(app.explorer().root, dir);
  EXPECT_EQ(app.explorer().tree.path, dir);
}

TEST(NativeDrop, ThreeSceneFilesQueueThreeLoadsOfWhichTheFirstRunsAndTheOthersAreBusy) {
  const fs::path scenes = loading_fixtures() / "scenes";
  DropApp app;
  tarven_log_testing::LogCapture log;
  app.drop({scenes / "s.xml", scenes / "plain.xml", scenes / "uses_mesh.json"});
  // Taken before `finish()`, so the counts below cover the frame of the drop and not the rest of
  // the load.
  const std::string text = log.text();
  for (const char* name : {"s.xml", "plain.xml", "uses_mesh.json"})
    expect_logged(text, {"info|[NativeDragDrop] Loading single scene file: " + (scenes / name).string()});
  // Three files ask for a load and one gets it, which leaves 3 − 1 = 2 busy lines.
  EXPECT_EQ(count(text, "tarvenapp::io::vsd|info|Loading system is busy, please wait."), 2u) << text;
  EXPECT_EQ(count(text, "[NativeDragDrop] Resolved"), 0u) << "a scene file resolves nothing";
  ASSERT_TRUE(app.loading.finish());
  EXPECT_EQ(app.loading.happened->front(), "LoadingDescriptor");
  EXPECT_EQ(app.loading.happened->back(), "Spawned 1 1");
  // A refused file is not tried again once the loader is free, so a single load has started by the
  // end.
  EXPECT_EQ(std::count(app.loading.happened->begin(), app.loading.happened->end(), "LoadingDescriptor"), 1);
  EXPECT_EQ(app.loading.sim().instances.instances.size(), 1u);
}

TEST(NativeDrop, TheScenePluginLeavesTheDropOutWhenItIsDisabled) {
  // The constructor flag decides on both the plug-in and its DropResolvedEvent messages. The
  // window's own drop messages exist either way, since DropApp adds them itself.
  for (const bool disabled : {false, true}) {
    DropApp app(disabled);
    EXPECT_EQ(app.loading.app.is_plugin_added<tarvenapp::drag_drop::native::NativeDragDropPlugin>(), !disabled);
    EXPECT_EQ(app.loading.app.world().contains_resource<af::ecs::Messages<tarvenapp::drag_drop::DropResolvedEvent>>(),
              !disabled);
  }
}

}  // namespace
}  // namespace tarvenapp_test
