/*
 * Turns clicks on tree rows into selection changes and queued events, and empties the selection
 * when the model generation changes.
 */
#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"

namespace tarvenapp::ui::scene_tree {

void SceneTreeViewState::handle_selection_click(SceneTreeNode node) {
  if (shift_held) {
    selection.toggle(node);
    pending_events.push_back(selection.contains(node) ? SceneTreeSelectionEvent::select(node)
                                                      : SceneTreeSelectionEvent::deselect(node));
    return;
  }
  const SceneTreeSelection previous = selection;
  selection.clear();
  selection.insert(node);
  // Deselects are queued before the select because nodes can share meshes: when joint 2 on link 5
  // gives way to link 5 itself, the reverse order would clear the flags just set.
  for (const SceneTreeNode old : previous)
    if (old != node) pending_events.push_back(SceneTreeSelectionEvent::deselect(old));
  pending_events.push_back(SceneTreeSelectionEvent::select(node));
}

void SceneTreeViewState::follow_model_generation(std::uint64_t generation) {
  if (generation == selection_generation) return;
  selection.clear();
  selection_generation = generation;
}

}  // namespace tarvenapp::ui::scene_tree
