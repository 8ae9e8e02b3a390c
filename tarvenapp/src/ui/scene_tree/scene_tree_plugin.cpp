/*
 * Wires the scene tree into the app: the inspector as a view, the selection message that it
 * writes, and the Update system that reads it. The message must be added here, since the inspector
 * faults without its resource once a model is loaded.
 */
#include "tarvenapp/ui/scene_tree/scene_tree_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_inspector.hpp"
#include "tarvenapp/ui/scene_tree/sync_scene_tree_selection.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace tarvenapp::ui::scene_tree {

void SceneTreePlugin::build(app_framework::app::App& app) {
  velkora_editor::view::register_view<SceneTreeInspector>(app);
  app.add_message<SceneTreeSelectionEvent>();
  app.add_systems(app_framework::app::Update,
                  app_framework::app::system("tarvenapp::ui::scene_tree::sync_scene_tree_selection",
                                             &sync_scene_tree_selection));
}

}  // namespace tarvenapp::ui::scene_tree
