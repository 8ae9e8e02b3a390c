/*
 * Draws a panel that browses directories through the world's FileExplorer resource and queues a
 * scene spawn when a file is clicked. Each draw handles the ".." row first, then a pending
 * refresh, then the tree. A click in the tree either moves the root into a directory or queues a
 * command, and the local command queue is applied to the world at the end of the draw.
 */
#include "tarvenapp/ui/files/files.hpp"

#include <imgui.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace tarvenapp::ui::files {
namespace {

namespace fs = std::filesystem;
using velkora_editor::panels::FileExplorer;
using velkora_editor::panels::FileExplorerPanel;

constexpr const char* kTarget = "tarvenapp::ui::files";

void go_up(FileExplorer& explorer) {
  std::error_code error;
  fs::path parent = parent_directory(explorer.root, error);
  if (error) {
    TARVEN_LOG_ERROR(kTarget, "Failed to navigate back: {}", error.message());
    return;
  }
  explorer.root = std::move(parent);
  if (auto refreshed = explorer.refresh(); !refreshed)
    TARVEN_LOG_ERROR(kTarget, "Failed to navigate back: {}", refreshed.error().message());
}

void open(FileExplorer& explorer, const fs::path& clicked, app_framework::ecs::Commands& commands) {
  std::error_code error;
  // The error_code overload answers false instead of throwing, so a path whose status cannot be
  // read is handled as a file.
  if (!fs::is_directory(clicked, error)) {
    explorer.selected = clicked;
    commands.queue(io::vsd::SpawnSceneFromFile{clicked, {}});
    return;
  }
  // A directory that cannot be made absolute or listed is ignored: the tree stays.
  fs::path absolute = fs::absolute(clicked, error);
  if (error) return;
  explorer.root = std::move(absolute);
  (void)explorer.refresh();
}

}  // namespace

// Works on the text of the absolute path, so symbolic links are not followed. "/a/b/../c/"
// normalises to "/a/c/", loses its empty last component, and gives "/a". A bare root has no
// relative part and is returned as it is, so going up from "/" stays there. On an error the input
// comes back unchanged.
fs::path parent_directory(const fs::path& directory, std::error_code& error) {
  fs::path absolute = fs::absolute(directory, error);
  if (error) return directory;
  absolute = absolute.lexically_normal();
  // "/a/b/" names "/a/b": drop the empty last component first.
  if (absolute.has_relative_path() && !absolute.has_filename()) absolute = absolute.parent_path();
  return absolute.has_relative_path() ? absolute.parent_path() : absolute;
}

void Files::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<Files>(app, default_title, false);
}

void Files::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  if (!ctx.world.contains_resource<FileExplorer>()) {
    ImGui::TextUnformatted("File explorer unavailable");
    return;
  }
  auto& explorer = ctx.world.resource<FileExplorer>();
  if (FileExplorerPanel::selectable_row(false, "..")) {
    go_up(explorer);
    return;
  }
  if (explorer.needs_refresh) {
    if (auto refreshed = explorer.refresh(); !refreshed) {
      TARVEN_LOG_ERROR(kTarget, "Failed to refresh file list: {}", refreshed.error().message());
      return;
    }
  }
  app_framework::ecs::CommandQueue queue;
  app_framework::ecs::Commands commands(ctx.world, queue);
  if (auto clicked = FileExplorerPanel::show_file_tree(explorer.tree, explorer.selected, explorer.extensions))
    open(explorer, *clicked, commands);
  // Applied once `open` has finished with `explorer`, which refers into the same world that the
  // commands change.
  queue.apply(ctx.world);
}

}  // namespace tarvenapp::ui::files
