/*
 * Applies the selection messages in the order they were written. Each one updates the mesh flags
 * of its node, and those for links and geometries also change the entries of the SelectionState
 * resource.
 */
#include "tarvenapp/ui/scene_tree/sync_scene_tree_selection.hpp"

#include <algorithm>

#include "tarvenapp/ui/scene_tree/scene_highlight.hpp"

namespace tarvenapp::ui::scene_tree {

namespace {

using selection_info::SelectionEntry;

SelectionEntry entry_of(SceneTreeNode node) {
  // Anything but a link becomes a geometry entry, so joints must be filtered out before this is
  // called.
  return node.kind == SceneTreeNodeKind::Link ? SelectionEntry::link(node.index) : SelectionEntry::geom(node.index);
}

}  // namespace

void sync_scene_tree_selection(
    app_framework::app::MessageReader<SceneTreeSelectionEvent> events, app_framework::app::Res<tarvensim::TarvenSim> sim,
    app_framework::app::ResMut<selection_info::SelectionState> selection,
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, scene::SceneVisualization>> scenes,
    app_framework::ecs::Query<app_framework::transform::Children> children,
    app_framework::ecs::Query<app_framework::ecs::Mut<render_toolkit::scene_selection::ScenePickSelection>> flags) {
  // Returns ahead of events.read(), so messages are not read here while there is no model.
  if (!sim->model) return;
  const tarvensim_hl::model::SceneTreeViewer viewer(*sim->model);
  const SceneHighlightAccess access{scenes, children, flags};
  for (const SceneTreeSelectionEvent* event : events.read()) {
    const bool select = event->kind == SceneTreeSelectionEvent::Kind::Select;
    update_selection_with_entity_map(event->node, select, viewer, access);
    // Marked changed for every event, a joint's too.
    std::vector<SelectionEntry>& entries = selection->entries;
    if (event->node.kind == SceneTreeNodeKind::Joint) continue;
    const SelectionEntry entry = entry_of(event->node);
    // A select replaces the whole list, while a deselect removes just the matching entry.
    // Selecting link 2 and then adding link 5 with Shift leaves only link 5 here, though the
    // meshes of both stay flagged.
    if (select) entries.assign(1, entry);
    else std::erase(entries, entry);
  }
}

}  // namespace tarvenapp::ui::scene_tree
