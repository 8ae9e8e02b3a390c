#pragma once

// Tree selections shown in the viewport: the highlight flags of the meshes that belong
// to a tree row, in every spawned scene.

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::ui::scene_tree {

/// The scenes and entities a highlight update walks.
struct SceneHighlightAccess {
  app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, scene::SceneVisualization>> scenes;
  app_framework::ecs::Query<app_framework::transform::Children> children;
  app_framework::ecs::Query<app_framework::ecs::Mut<render_toolkit::scene_selection::ScenePickSelection>> flags;
};

/// Sets the `ScenePickSelection` flag of every mesh of `node` to `selected`, in every
/// scene: a link's meshes are the children of its geometry entities, a joint's those of
/// the link it belongs to, a geometry's the children of its entity. Scenes whose tables
/// are too short for the index are skipped; what happens is logged at debug level,
/// ending with "Updated {count} entities for {node} (selected: {selected})".
void update_selection_with_entity_map(SceneTreeNode node, bool selected,
                                      const tarvensim_hl::model::SceneTreeViewer& viewer,
                                      const SceneHighlightAccess& access);

}  // namespace tarvenapp::ui::scene_tree
