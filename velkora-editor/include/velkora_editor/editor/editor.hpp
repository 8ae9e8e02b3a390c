#pragma once

// The editor's state resource: the GUI state with its workspace, the inspector's values
// and this frame's events, and the play state; the debug options.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/rect.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/inspector/inspector.hpp"
#include "velkora_editor/title_bar/title_bar.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"
#include "velkora_editor/workspace/workspace_errors.hpp"

namespace velkora_editor::editor {

/// `Editor`: the simulation is stopped and the user edits; `Playing`: it runs.
enum class PlayState { Playing, Editor };

constexpr std::string_view debug_text(PlayState state) { return state == PlayState::Playing ? "Playing" : "Editor"; }

/// The GUI state: the workspace once built, the document shown in the title bar, and
/// the declared layout the workspace is built (and restored) from.
struct EditorGui {
  explicit EditorGui(workspace::ViewerLayout layout) : layout(std::move(layout)) {}

  /// Draws the workspace into `area` (a window of its own) beside the single primary
  /// window; nothing without exactly one primary window.
  void draw_viewer(app_framework::tiles::Rect area, app_framework::ecs::World& world);
  /// Rebuilds the workspace from `layout`; the old one's entities are despawned after
  /// the new one's are spawned. On failure the workspace and the world stay as they were.
  std::expected<void, workspace::MaterializeLayoutError> reset_layout(app_framework::ecs::World& world);

  std::optional<workspace::ViewerWorkspace> workspace;
  std::optional<std::filesystem::path> document_label;
  workspace::ViewerLayout layout;
  title_bar::TitleBar title_bar;
};

struct Editor {
  /// Present except while finalize_editor or main_gui hold it.
  std::optional<EditorGui> gui;
  inspector::InspectorState inspector_state;
  inspector::InspectorEvents inspector_events;
  PlayState play_state = PlayState::Editor;
  bool paused = false;
};

/// When `debug` is on, the workspace paints each pane's view and tile ids over it.
struct EditorDebugOptions {
  bool debug = false;
};

}  // namespace velkora_editor::editor

TARVEN_TYPE_NAME(velkora_editor::editor::Editor, "velkora_editor::editor::Editor");
TARVEN_TYPE_NAME(velkora_editor::editor::EditorDebugOptions, "velkora_editor::editor::EditorDebugOptions");
