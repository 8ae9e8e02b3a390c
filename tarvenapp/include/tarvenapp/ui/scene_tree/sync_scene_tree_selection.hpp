#pragma once

// The per-frame system that applies the tree's selection events: highlight flags in
// every scene, and the selection panel's list.

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::ui::scene_tree {

/// Without a model nothing happens and the events stay unread. Otherwise, for each new
/// event in order: the node's meshes are (de)highlighted (update_selection_with_entity_map);
/// for a link or geometry, Select replaces the selection list by the node's entry and
/// Deselect removes the entries equal to it. Joints leave the list alone.
void sync_scene_tree_selection(
    app_framework::app::MessageReader<SceneTreeSelectionEvent> events, app_framework::app::Res<tarvensim::TarvenSim> sim,
    app_framework::app::ResMut<selection_info::SelectionState> selection,
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, scene::SceneVisualization>> scenes,
    app_framework::ecs::Query<app_framework::transform::Children> children,
    app_framework::ecs::Query<app_framework::ecs::Mut<render_toolkit::scene_selection::ScenePickSelection>> flags);

}  // namespace tarvenapp::ui::scene_tree
