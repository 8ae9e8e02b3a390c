/*
 * Turns the undirected candidate joints into rooted trees of parent-to-child edges.
 * build_joint_adjacency indexes the candidates by the node at either end, and
 * orient_joint_component walks one component depth first from a given root, writing edges, child
 * lists and actuators into the scene graph. A joint walked from node1 to node0 is marked reversed,
 * which changes the rotation its axis is taken through. The visited set belongs to the caller and
 * carries over between walks, so reaching a node twice is an error. The empty path stands for
 * world.
 */
#include "usd2vsd_rs/joint/orient.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include <Eigen/Geometry>

namespace usd2vsd_rs::joint {
namespace {

using graph::JointEdge;
using graph::JointEdgeKind;
using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdPhysicsAxis;
using velkora_usd_scene::UsdPhysicsJoint;

constexpr float kDegreesToRadians = 0.017453292f;

/// The joint axis as a unit vector, X when not authored, turned by the child-side rotation
/// (w, x, y, z, normalised in single precision): v' = v + w·t + u × t with t = 2 (u × v).
std::array<float, 3> child_frame_axis(const UsdPhysicsJoint& joint, const std::array<double, 4>& rotation_wxyz) {
  Eigen::Vector3f v = Eigen::Vector3f::UnitX();
  if (joint.axis == UsdPhysicsAxis::Y) v = Eigen::Vector3f::UnitY();
  if (joint.axis == UsdPhysicsAxis::Z) v = Eigen::Vector3f::UnitZ();
  // Kept in w, x, y, z order, so q[0] is the scalar part and tail<3>() the vector part. Eigen
  // leaves an all-zero vector as it is when normalising, in which case the axis comes out
  // unturned.
  Eigen::Vector4f q(static_cast<float>(rotation_wxyz[0]), static_cast<float>(rotation_wxyz[1]),
                    static_cast<float>(rotation_wxyz[2]), static_cast<float>(rotation_wxyz[3]));
  q.normalize();
  Eigen::Vector3f u = q.tail<3>();
  Eigen::Vector3f t = 2.0f * u.cross(v);
  // A quarter turn about Z, (0.707, 0, 0, 0.707), applied to X gives t = (0, 1.414, 0), w·t = (0,
  // 1, 0) and u × t = (−1, 0, 0), so the result is Y.
  Eigen::Vector3f turned = v + q[0] * t + u.cross(t);
  return {turned.x(), turned.y(), turned.z()};
}

/// A limit in single precision (radians for a revolute joint); none when the result is not
/// finite or its magnitude is 1e29 or more.
std::optional<float> tree_limit(const std::optional<double>& limit, bool revolute) {
  if (!limit) return std::nullopt;
  float value = static_cast<float>(*limit);
  // 90 degrees becomes about 1.5708. The checks below run on the converted value, so for a
  // revolute joint the 1e29 bound is in radians.
  if (revolute) value *= kDegreesToRadians;
  if (!std::isfinite(value) || std::fabs(value) >= 1e29f) return std::nullopt;
  return value;
}

// Absent and non-finite values both become none, which tree_joint_actuator reads as a gain of 0.
std::optional<float> finite_float(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  float f = static_cast<float>(*value);
  return std::isfinite(f) ? std::optional(f) : std::nullopt;
}

/// The values of the first drive instance of the joint's kind ("angular" or "linear").
void take_drive(const UsdPhysicsJoint& joint, std::string_view instance, JointEdge& edge) {
  for (const auto& drive : joint.drives) {
    // The search ends at the first match, even if that drive has few values set; without a match
    // the edge keeps its defaults.
    if (drive.instance != instance) continue;
    edge.drive_type = drive.drive_type;
    // A negative limit, or one of 3e38 or more, is not stored, and tree_joint_actuator then sets
    // no force range. A stored value is never negative, which the symmetric range built there
    // relies on.
    if (drive.max_force) {
      float f = static_cast<float>(*drive.max_force);
      // −0 passes as 0; NaN fails both comparisons.
      if (f >= 0.0f && f < 3e38f) edge.max_force = f == 0.0f ? 0.0f : f;
    }
    edge.damping = finite_float(drive.damping);
    edge.stiffness = finite_float(drive.stiffness);
    return;
  }
}

// An empty parent means world and leaves edge.parent unset. Spherical joints get limits but no
// axis or drive, and kinds other than the three handled here carry only their path, kind, parent
// and direction.
JointEdge make_edge(const CandidateEdge& candidate, std::string_view parent, bool reversed) {
  const UsdPhysicsJoint& joint = candidate.joint;
  JointEdge edge;
  edge.joint = joint.path;
  if (!parent.empty()) edge.parent = parent;
  edge.kind = candidate.kind;
  edge.reversed = reversed;
  if (candidate.kind == JointEdgeKind::Revolute || candidate.kind == JointEdgeKind::Prismatic) {
    bool revolute = candidate.kind == JointEdgeKind::Revolute;
    // On a reversed edge node0 is the child, so the axis goes through local_rot0 instead of
    // local_rot1.
    edge.axis = child_frame_axis(joint, reversed ? joint.local_rot0 : joint.local_rot1);
    edge.lower_limit = tree_limit(joint.lower_limit, revolute);
    edge.upper_limit = tree_limit(joint.upper_limit, revolute);
    take_drive(joint, revolute ? "angular" : "linear", edge);
  } else if (candidate.kind == JointEdgeKind::Spherical) {
    // The half angle is laid out evenly around zero: a 45 degree cone gives limits of about −0.785
    // and 0.785.
    if (auto half = spherical_joint_half_limit(joint)) {
      edge.lower_limit = -*half;
      edge.upper_limit = *half;
    }
  }
  return edge;
}

}  // namespace

JointAdjacency build_joint_adjacency(const std::vector<CandidateEdge>& candidates,
                                     const graph::OrderedSet<std::string_view>& rigid_bodies) {
  JointAdjacency adjacency;
  adjacency[""];
  // World and each rigid body get an entry even without joints, so resolve_joints can look them up
  // without a check. The lists hold positions in the candidates, which must therefore keep their
  // order while the adjacency is in use.
  for (std::string_view body : rigid_bodies) adjacency[body];
  // The candidates come in joint path order, so every list is sorted by joint path.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    adjacency[candidates[i].node0].push_back(i);
    adjacency[candidates[i].node1].push_back(i);
  }
  return adjacency;
}

std::expected<void, MessageError> orient_joint_component(const std::filesystem::path& source_path,
                                                         std::string_view root,
                                                         const std::vector<CandidateEdge>& candidates,
                                                         const JointAdjacency& adjacency,
                                                         std::set<std::string_view, std::less<>>& visited,
                                                         graph::SceneGraph& graph) {
  struct Entry {
    std::string_view node;
    std::optional<std::size_t> parent_edge;
  };
  // Nodes are marked when first seen, not when popped. With joints A–B, A–C and B–C, the walk from
  // A marks B and C, and B–C is then reported as the cycle. On an error the edges already written
  // stay in the graph.
  visited.insert(root);
  std::vector<Entry> stack{{root, std::nullopt}};
  while (!stack.empty()) {
    Entry entry = stack.back();
    stack.pop_back();
    auto edges = adjacency.find(entry.node);
    if (edges == adjacency.end()) continue;
    for (std::size_t index : edges->second) {
      // Skipping by joint index rather than by node keeps a second joint between the same two
      // bodies visible as a cycle.
      if (index == entry.parent_edge) continue;
      const CandidateEdge& candidate = candidates[index];
      const UsdPhysicsJoint& joint = candidate.joint;
      bool forward = candidate.node0 == entry.node;
      std::string_view other = forward ? candidate.node1 : candidate.node0;
      if (!visited.insert(other).second)
        return std::unexpected(MessageError{
            fmt::format("{}: joint {} forms a residual non-excluded cycle", source_path.string(), joint.path)});
      // A walk rooted at world has marked the empty path at its start, so this branch can only be
      // taken by a walk rooted at a body.
      if (other.empty())
        return std::unexpected(MessageError{fmt::format(
            "{}: joint {} forms a residual non-excluded cycle through world", source_path.string(), joint.path)});
      JointEdge edge = make_edge(candidate, entry.node, !forward);
      // The actuator must be built before the edge is moved into parent_joints below.
      if (edge.kind == JointEdgeKind::Revolute || edge.kind == JointEdgeKind::Prismatic)
        graph.actuators.push_back(tree_joint_actuator(edge));
      if (!graph.parent_joints.emplace(other, std::move(edge)).second)
        return std::unexpected(MessageError{
            fmt::format("{}: multiple rooted joints target rigid body {}", source_path.string(), other)});
      // Bodies hanging from world are not entered in children; their edge without a parent is the
      // only record of it.
      if (!entry.node.empty()) graph.children[entry.node].push_back(other);
      stack.push_back({other, index});
    }
  }
  return {};
}

std::optional<float> spherical_joint_half_limit(const UsdPhysicsJoint& joint) {
  std::optional<float> half;
  for (const auto& cone : {joint.cone_angle0_limit, joint.cone_angle1_limit}) {
    // A cone that is absent, not finite, negative or 360 and above sets no limit. Of the usable
    // ones the smaller wins: 30 and 60 give about 0.524, while −1 and 45 give about 0.785.
    if (!cone || !std::isfinite(*cone) || *cone < 0 || *cone >= 360) continue;
    float radians = static_cast<float>(*cone) * kDegreesToRadians;
    if (!half || radians < *half) half = radians;
  }
  return half;
}

}  // namespace usd2vsd_rs::joint
