#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_scene_descriptor/multibody/body.hpp"
#include "velkora_scene_descriptor/multibody/link.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs::joint {

/// The link of a collected rigid body with its whole subtree: poses relative to the parent
/// link's prim (the world pose for a root), inertia, link attributes, the geoms, the joint
/// of a non-fixed parent edge, and the children in the graph's order. Walks with an
/// explicit stack, so a chain of any depth needs no more of the thread's stack than one
/// link; the first pose error ends it.
std::expected<velkora_scene_descriptor::multibody::link::Link, velkora_usd_scene::MessageError> build_link(
    const velkora_usd_scene::UsdStage& stage, const graph::SceneGraph& graph, std::string_view body_path);

/// One body per rigid body that hangs under no other body, in path order. A root with a
/// joint to the world or a kinematic one is fixed; any other floats on a free joint named
/// after the free joint prim that names it.
std::expected<std::vector<velkora_scene_descriptor::multibody::body::Body>, velkora_usd_scene::MessageError>
build_root_bodies(const velkora_usd_scene::UsdStage& stage, const graph::SceneGraph& graph);

/// The tree joint of a non-fixed edge, sitting at the child link's origin.
velkora_scene_descriptor::multibody::joint::Joint tree_joint(const graph::JointEdge& edge);

}  // namespace usd2vsd_rs::joint
