#pragma once

// The viewer's user interface as one plug-in group: the editor with its layout and every
// panel, toolbar item and resource of the viewer. Members, in order (a condition in
// brackets):
//   VelkoraEditorPlugin (`layout`, or `default_viewer_layout()` without one; `editor`)
//   SelectionInfoPlugin
//   EditorRegisterPlugin
//   SceneUiPlugin
//   SceneTreePlugin
//   CustomLogPlugin (100 records)
//   UiProfilerPlugin [`profiler`]
//   FileExplorerPlugin

#include <optional>

#include "app_framework/app/plugin_group.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/style/editor_style_plugin.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarvenapp::ui {

/// The editor plug-in's own settings, handed to it unchanged.
struct EditorConfig {
  velkora_editor::style::EditorStylePlugin style;
  velkora_editor::editor::PlayState play_state = velkora_editor::editor::PlayState::Editor;
  bool show_toolbar = true;
  bool debug = false;
};

/// Records the log panel keeps.
inline constexpr std::size_t LOG_PANEL_CAPACITY = 100;

class MultibodyGuiPlugins final : public app_framework::app::PluginGroup {
 public:
  app_framework::app::PluginGroupBuilder build() const override;

  /// The docked layout to open with, used with its own flag.
  std::optional<velkora_editor::workspace::ViewerLayout> layout;
  EditorConfig editor;
  /// The render toolkit's profiler panel.
  bool profiler = false;
};

}  // namespace tarvenapp::ui

TARVEN_TYPE_NAME(tarvenapp::ui::MultibodyGuiPlugins, "tarvenapp::ui::MultibodyGuiPlugins");
