#pragma once

// Rooting the joints of the link tree: a walk from a root that decides, joint by joint,
// which body is the parent, records the joint under its child with the values the link
// tree needs, and gives every revolute and prismatic joint its actuator.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "usd2vsd_rs/joint/joint_scan.hpp"
#include "velkora_scene_descriptor/actuator.hpp"
#include "velkora_usd_scene/message_error.hpp"

namespace usd2vsd_rs::joint {

/// Node → indices of the candidates it is an end of, in joint path order. The world is the
/// node "" and stands for an absent body.
using JointAdjacency = std::map<std::string_view, std::vector<std::size_t>, std::less<>>;

/// The world's node and one per rigid body, each listing the candidates that touch it.
JointAdjacency build_joint_adjacency(const std::vector<CandidateEdge>& candidates,
                                     const graph::OrderedSet<std::string_view>& rigid_bodies);

/// Places every node reachable from `root` ("" for the world), depth first with an explicit
/// stack. A second way to a placed node, a way back to the world and a second parent joint
/// are errors; `visited` is shared by all the walks of one conversion.
std::expected<void, velkora_usd_scene::MessageError> orient_joint_component(
    const std::filesystem::path& source_path, std::string_view root, const std::vector<CandidateEdge>& candidates,
    const JointAdjacency& adjacency, std::set<std::string_view, std::less<>>& visited, graph::SceneGraph& graph);

/// The smaller of the usable cone angles (finite, in [0, 360) degrees) in radians.
std::optional<float> spherical_joint_half_limit(const velkora_usd_scene::UsdPhysicsJoint& joint);

/// The actuator of a revolute or prismatic tree joint: a position servo for a force drive
/// with stiffness, a velocity servo for one with damping only, a motor otherwise.
velkora_scene_descriptor::actuator::Actuator tree_joint_actuator(const graph::JointEdge& edge);

}  // namespace usd2vsd_rs::joint
