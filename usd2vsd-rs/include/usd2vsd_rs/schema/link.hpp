#pragma once

#include <string_view>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_scene_descriptor/multibody/link.hpp"

namespace usd2vsd_rs::schema {

/// Gravity compensation from the body's disabled gravity, and disabled self collision on
/// the topmost link of an articulation whose self collisions are off.
void apply_rigid_body_link_attrs(const graph::SceneGraph& graph, std::string_view link_path,
                                 velkora_scene_descriptor::multibody::link::Link& link);

/// The same with the articulations of the link and of its parent link already found (as a
/// walk down the tree has them); `parent_articulation` is read only for a link with a
/// parent link.
void apply_rigid_body_link_attrs(const graph::SceneGraph& graph, std::string_view link_path,
                                 const velkora_usd_scene::UsdPhysicsArticulation* articulation,
                                 const velkora_usd_scene::UsdPhysicsArticulation* parent_articulation,
                                 velkora_scene_descriptor::multibody::link::Link& link);

}  // namespace usd2vsd_rs::schema
