#pragma once

// The scene hierarchy panel's plug-in: the view, its selection event and the system
// that applies the events.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui::scene_tree {

/// Registers the view "tarven::scene_tree" (SceneTreeInspector), the message
/// SceneTreeSelectionEvent unless registered, and sync_scene_tree_selection in Update.
/// The system writes the selection panel's SelectionState (SelectionInfoPlugin).
class SceneTreePlugin final : public app_framework::app::Plugin {
 public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::ui::scene_tree

TARVEN_TYPE_NAME(tarvenapp::ui::scene_tree::SceneTreePlugin, "tarvenapp::ui::scene_tree::SceneTreePlugin");
