#pragma once

// What the scene hierarchy panel remembers for the application: the selected rows, the
// events this frame's clicks produced, and the panel's switches.

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"

namespace tarvenapp::ui::scene_tree {

/// Resource, inserted when the panel kind is registered.
struct SceneTreeViewState {
  /// Produced by this frame's clicks; the panel hands them on as messages once the
  /// tree is drawn, so this is empty between frames.
  std::vector<SceneTreeSelectionEvent> pending_events;
  SceneTreeSelection selection;
  /// "Unique Name"
  bool unique_name = false;
  /// "Geometries": geometry (collider) rows.
  bool geometries = false;
  /// "Joints": joint rows.
  bool joints = false;
  /// "Expand All"
  bool expand_all = false;
  /// "Low Level": the physics scene's tree instead of the named model's.
  bool low_level = false;
  /// "Show Counts", also whether the "Counts" window is open.
  bool show_counts = false;
  /// Shift was held, sampled once a frame before the tree is drawn.
  bool shift_held = false;
  /// The model generation the selection's indices refer to.
  std::uint64_t selection_generation = 0;

  /// A click on `node`. With Shift held the node toggles, and Select or Deselect follows
  /// its new state. Otherwise it becomes the only selected node: Deselect for every
  /// other node selected before (in set order), then Select for it.
  void handle_selection_click(SceneTreeNode node);

  /// The selection belongs to one model: when `generation` is not the one it was made
  /// under, it empties.
  void follow_model_generation(std::uint64_t generation);
};

}  // namespace tarvenapp::ui::scene_tree

TARVEN_TYPE_NAME(tarvenapp::ui::scene_tree::SceneTreeViewState, "tarvenapp::ui::scene_tree::SceneTreeViewState");
