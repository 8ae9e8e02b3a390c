#pragma once

// The rows of the low-level tree name links, joints and colliders of the physics scene;
// selection and highlighting speak of the named model's links, joints and geometries.
// This is the way from the first to the second.

#include <optional>

#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvenapp::ui::scene_tree {

/// The named model's element a low-level row belongs to:
/// - low link l > 0: the user link it was built for, i.e. the first link in link order
///   whose low-level range [first, first + count) holds l (links merged into it come
///   later and share its range); a free base's two low links both give the base;
/// - low joint j: the user joint whose `low_joint` is j;
/// - collider c: the user geometry `collider_to_geom[c]`.
/// None for the world link (it was built for no user link; it only carries the links
/// merged into the world), for a free base's joints (the base has no user joint), for a
/// collider no geometry claims, and for an index beyond the model's lists.
std::optional<SceneTreeNode> high_level_node(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                             SceneTreeNode low);

}  // namespace tarvenapp::ui::scene_tree
