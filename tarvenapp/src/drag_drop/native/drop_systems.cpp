/*
 * Sorts each dropped path into one of two outcomes. A folder or an unsupported file becomes a
 * `DropResolvedEvent`, while a scene file becomes a queued spawn command and writes no event, so
 * the explorer and the resolution log do not react to it. The events are the only link between the
 * handler and the other two systems, which read them independently of each other.
 */
#include "drop_systems.hpp"

#include <array>
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"
#include "tarven_utils/utf8.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"

namespace tarvenapp::drag_drop::native {

namespace af = app_framework;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tarvenapp::drag_drop::native";

/// Compared exactly: only URDF is taken in both cases.
constexpr std::array<std::string_view, 8> kSceneExtensions{"xml", "usd", "urdf", "URDF", "usda", "usdc", "json", "vsdb"};

// Lossy, so the result serves only for logging and for comparing extensions; events and commands
// carry the `fs::path` itself.
std::string text_of(const fs::path& path) { return tarven_utils::text::utf8_lossy(path.native()); }

/// The extension without its dot; empty when the name has none.
std::string extension_of(const fs::path& path) {
  // Only the last suffix counts: "arm.v2.urdf" gives "urdf". A name such as ".usd" is all stem to
  // `std::filesystem`, so it has no extension.
  const std::string extension = text_of(path.extension());
  // A name ending in a dot has the extension ".", for which `substr(1)` is valid and empty.
  return extension.empty() ? extension : extension.substr(1);
}

bool is_scene_file(const fs::path& path) {
  // The view points into a temporary string that lives until the end of this full expression,
  // which covers the search. Keep the two in one statement.
  return std::ranges::find(kSceneExtensions, std::string_view(extension_of(path))) != kSceneExtensions.end();
}

bool is_folder(const fs::path& path) {
  std::error_code error;
  // The `error_code` overload answers false for a missing or unreadable path instead of throwing,
  // so such a path goes on to the extension test.
  return fs::is_directory(path, error);
}

std::string tree_delta_text(const std::optional<TreeDelta>& delta) {
  if (!delta) return "None";
  return fmt::format("root={}, files={}, dirs={}", text_of(delta->root), delta->files, delta->dirs);
}

}  // namespace

void handle_native_drop(af::app::MessageReader<af::window::FileDragAndDrop> drops,
                        af::app::MessageWriter<DropResolvedEvent> resolved, af::ecs::Commands commands) {
  for (const af::window::FileDragAndDrop* drop : drops.read()) {
    const fs::path path(drop->path);
    TARVEN_LOG_INFO(kTarget, "[NativeDragDrop] Native drop: {}", tarven_utils::text::debug(drop->path));
    // Tested before the extension, so a folder named "scene.usd" is shown in the explorer, not
    // loaded as a scene.
    if (is_folder(path)) {
      TARVEN_LOG_INFO(kTarget, "[NativeDragDrop] Directory dropped, updating file explorer");
      resolved.write(DropResolvedEvent{TreeDelta{path, 0, 1}});
    } else if (is_scene_file(path)) {
      TARVEN_LOG_INFO(kTarget, "[NativeDragDrop] Loading single scene file: {}", drop->path);
      commands.queue(io::vsd::SpawnSceneFromFile{path, io::vsd::SceneLoadingSettings{}});
    } else {
      TARVEN_LOG_WARN(kTarget, "[NativeDragDrop] Unsupported file type: {}", drop->path);
      resolved.write(DropResolvedEvent{TreeDelta{path, 1, 0}});
    }
  }
}

void update_file_explorer(af::app::MessageReader<DropResolvedEvent> resolved,
                          af::app::ResMut<velkora_editor::panels::FileExplorer> explorer) {
  for (const DropResolvedEvent* event : resolved.read()) {
    // Without a root there is nothing to list, and the explorer stays as it is.
    if (!event->tree_delta || event->tree_delta->root.empty()) continue;
    const fs::path& root = event->tree_delta->root;
    // The new tree is built aside from the explorer, which is written only once this has
    // succeeded. With several events in one run, the last root that could be listed wins.
    auto tree = velkora_editor::panels::FileTree::make(root, explorer.read().extensions);
    if (!tree) {
      TARVEN_LOG_ERROR(kTarget, "[NativeDragDrop] Failed to set FileExplorer directory: {}", text_of(root));
      continue;
    }
    // The root moves with the tree, so that a refresh lists the dropped path again.
    explorer->root = root;
    explorer->tree = std::move(*tree);
    // The tree was built from this root just now, so a refresh still pending from the former root
    // is dropped.
    explorer->needs_refresh = false;
    TARVEN_LOG_INFO(kTarget, "[NativeDragDrop] FileExplorer switched to: {}", text_of(root));
  }
}

void log_drop_resolved_event(af::app::MessageReader<DropResolvedEvent> resolved) {
  for (const DropResolvedEvent* event : resolved.read())
    TARVEN_LOG_INFO(kTarget, "[NativeDragDrop] Resolved: mount={}, tree_delta={}", event->mount,
                    tree_delta_text(event->tree_delta));
}

}  // namespace tarvenapp::drag_drop::native
