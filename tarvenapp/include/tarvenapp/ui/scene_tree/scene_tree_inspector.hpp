#pragma once

// The "Scene Hierarchy" panel: the loaded model as a collapsible tree of links with
// their joints and geometries (or, in low-level mode, the physics scene's links with
// their joint and colliders), whose rows select.

#include "app_framework/app/app.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::scene_tree {

struct SceneTreeInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::scene_tree";
  static constexpr const char* default_title = "Scene Hierarchy";

  /// The Add Panel entry "Scene Hierarchy"; a default SceneTreeViewState unless present.
  void on_register(app_framework::app::App& app) const override;
  /// Without a model "No scene loaded". Otherwise the toggle "Show Counts" (with its
  /// window "Counts"), the check boxes "Low Level", "Unique Name", "Geometries",
  /// "Joints", "Expand All", and the tree in a frame; the clicks' selection events are
  /// then sent as SceneTreeSelectionEvent messages. A selection made under another
  /// model is emptied first.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::scene_tree
