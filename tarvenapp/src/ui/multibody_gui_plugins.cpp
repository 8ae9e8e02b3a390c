/*
 * Assembles the plugin group of the graphical interface. The editor plugin is configured from this
 * object's fields and added first, the rest follow in a fixed order, and the profiler joins only
 * when its flag is set.
 */
#include "tarvenapp/ui/multibody_gui_plugins.hpp"

#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"
#include "tarvenapp/ui/editor_register_plugin.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_plugin.hpp"
#include "tarvenapp/ui/scene_ui_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"
#include "tarvenapp/ui/viewer_layout.hpp"
#include "velkora_editor/editor/velkora_editor_plugin.hpp"
#include "velkora_editor/log/log_panel.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace tarvenapp::ui {

// One member a line, in the group's order.
app_framework::app::PluginGroupBuilder MultibodyGuiPlugins::build() const {
  // A layout set on the group wins; the default one is built only when there is none.
  velkora_editor::editor::VelkoraEditorPlugin editor_plugin(layout ? *layout : default_viewer_layout());
  editor_plugin.style = editor.style;
  editor_plugin.play_state = editor.play_state;
  editor_plugin.show_toolbar = editor.show_toolbar;
  editor_plugin.debug = editor.debug;
  app_framework::app::PluginGroupBuilder group;
  // The plugin is moved into the group here, so its settings have to be assigned before this line.
  group.add(std::move(editor_plugin));
  group.add(selection_info::SelectionInfoPlugin{});
  group.add(EditorRegisterPlugin{});
  group.add(SceneUiPlugin{});
  group.add(scene_tree::SceneTreePlugin{});
  group.add(velkora_editor::log::CustomLogPlugin(LOG_PANEL_CAPACITY));
  if (profiler) group.add(render_toolkit::ui::profiler::UiProfilerPlugin{});
  group.add(velkora_editor::panels::FileExplorerPlugin{});
  return group;
}

}  // namespace tarvenapp::ui
