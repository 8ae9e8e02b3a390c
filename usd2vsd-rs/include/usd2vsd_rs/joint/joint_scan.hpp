#pragma once

// The pass over a stage's joints that comes before the link tree is rooted: it checks
// every enabled joint, reports what cannot be converted, welds the fixed joints excluded
// from articulation, names free joints, registers the articulation roots declared on
// joints, ignores collisions between jointed bodies and keeps the joints of the tree.

#include <expected>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "velkora_scene_descriptor/constraint/equality_weld.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/joint.hpp"

namespace usd2vsd_rs::joint {

/// A joint that takes part in the link tree.
struct CandidateEdge {
  velkora_usd_scene::UsdPhysicsJoint joint;
  graph::JointEdgeKind kind;
  /// The graph's stored paths of the joint's bodies, "" for the world.
  std::string_view node0{};
  std::string_view node1{};
};

struct JointScan {
  /// In joint path order.
  std::vector<CandidateEdge> candidates;
  /// The bodies that are the body1 of a candidate; the others may root a floating tree.
  std::set<std::string_view, std::less<>> incoming;
};

/// Consumes the joints in path order. The first inconsistent joint (a target that is no
/// collected rigid body, world/world or identical endpoints, an excluded joint that is not
/// fixed) is the error; the graph is then partly filled.
std::expected<JointScan, velkora_usd_scene::MessageError> scan_joints(
    const std::filesystem::path& source_path, std::vector<velkora_usd_scene::UsdPhysicsJoint> joints,
    graph::SceneGraph& graph, diagnostic::ConverterDiagnostics& diagnostics);

/// The weld that stands for a fixed joint excluded from articulation: side A is body0 (or
/// body1 when body0 is the world), side B the other side; its relative pose is side A's
/// position and normalise(A's rotation) ⊗ conjugate(normalise(B's rotation)).
/// The joint has at least one body (as every joint that passed the endpoint checks).
velkora_scene_descriptor::constraint::EqualityWeld excluded_joint_weld(const velkora_usd_scene::UsdPhysicsJoint& joint);

}  // namespace usd2vsd_rs::joint
