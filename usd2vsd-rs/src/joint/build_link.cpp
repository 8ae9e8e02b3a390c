/*
 * Builds the nested link tree of each root body from the joint edges and child lists of the scene
 * graph. build_root_bodies picks the bodies without a parent link, and build_link walks down from
 * each with an explicit stack, so deep chains do not deepen the call stack. body_link fills one
 * link and reports its articulation, which the walk passes on to that link's children. The graph's
 * edges, children and geoms must be in place beforehand, and the first failed link ends the build
 * with its error.
 */
#include "usd2vsd_rs/joint/build_link.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "joint/unlimited.hpp"
#include "tarven_utils/fault.hpp"
#include "usd2vsd_rs/schema/link.hpp"
#include "usd2vsd_rs/schema/usd_physics.hpp"
#include "usd2vsd_rs/util/prim_pose.hpp"

namespace usd2vsd_rs::joint {
namespace {

using graph::JointEdge;
using graph::JointEdgeKind;
using velkora_scene_descriptor::multibody::joint::Joint;
using velkora_scene_descriptor::multibody::joint::JointType;
using velkora_scene_descriptor::multibody::link::Link;
using velkora_usd_scene::MessageError;

using limits::kInf;

using velkora_usd_scene::UsdPhysicsArticulation;

/// The link of one body without its children. `parent_articulation` is the articulation of
/// its parent link (none for a root): a link outside every articulation of its own is in
/// its parent's.
std::expected<Link, MessageError> body_link(const velkora_usd_scene::UsdStage& stage, const graph::SceneGraph& graph,
                                            std::string_view path, const UsdPhysicsArticulation* parent_articulation,
                                            const UsdPhysicsArticulation*& articulation) {
  auto edge = graph.parent_joints.find(path);
  // Stays empty without an edge or with an edge to the world; the pose is then asked for without
  // an ancestor.
  std::optional<std::string_view> parent;
  if (edge != graph.parent_joints.end()) parent = edge->second.parent;
  auto pose = util::relative_transform(stage, path, parent);
  if (!pose) return std::unexpected(pose.error());
  auto body = graph.bodies.find(path);
  tarven_utils::check(body != graph.bodies.end(), "every linked path is a collected rigid body");

  Link link;
  link.name = std::string(path);
  link.local_rotation = pose->rotation;
  link.local_translation = pose->translation;
  link.inertial = schema::link_inertia(body->second.mass);
  if (auto geoms = graph.link_geoms.find(path); geoms != graph.link_geoms.end()) link.geoms = geoms->second;
  const UsdPhysicsArticulation* own = graph.own_articulation(path);
  // The output is written even when it ends up null, so no value from an earlier call lingers in
  // the caller's variable. Both articulations are needed next, as the link's own may differ from
  // its parent's.
  articulation = own ? own : parent_articulation;
  schema::apply_rigid_body_link_attrs(graph, path, articulation, parent_articulation, link);
  // A fixed edge leaves the link without a joint, and tree_joint faults on that kind, so this test
  // must come first.
  if (edge != graph.parent_joints.end() && edge->second.kind != JointEdgeKind::Fixed)
    link.joints.push_back(tree_joint(edge->second));
  return link;
}

}  // namespace

Joint tree_joint(const JointEdge& edge) {
  Joint joint;
  switch (edge.kind) {
    case JointEdgeKind::Revolute: joint.type_ = JointType::Revolute; break;
    case JointEdgeKind::Prismatic: joint.type_ = JointType::Slide; break;
    case JointEdgeKind::Spherical: joint.type_ = JointType::Ball; break;
    case JointEdgeKind::Fixed: tarven_utils::fault("a fixed edge has no tree joint");
  }
  // A ball joint keeps its default name, although its axis and limits are still filled in below.
  if (edge.kind != JointEdgeKind::Spherical) joint.name = edge.joint;
  Eigen::Vector3f axis(edge.axis[0], edge.axis[1], edge.axis[2]);
  // Only the axis is negated for a reversed edge; the limits below are neither swapped nor
  // negated.
  joint.axis = edge.reversed ? Eigen::Vector3f(-axis) : axis;
  float lower = edge.lower_limit.value_or(-kInf);
  float upper = edge.upper_limit.value_or(kInf);
  // A missing bound is infinite on its side, so a lone lower limit of 0 gives [0, inf]. Crossed
  // bounds such as 1 and -1 drop both limits.
  if (lower > upper) lower = -kInf, upper = kInf;
  joint.pos_limit = {lower, upper};
  return joint;
}

// Links are created parent first and attached child first. If A has children B and C, and B has D,
// the links are made as A, B, D, C; D then moves into B, B into A and C into A.
std::expected<Link, MessageError> build_link(const velkora_usd_scene::UsdStage& stage, const graph::SceneGraph& graph,
                                             std::string_view body_path) {
  // One frame per level of the walk: a link and how many of its children are built.
  struct Frame {
    std::string_view path;
    Link link;
    const UsdPhysicsArticulation* articulation = nullptr;
    std::size_t next_child = 0;
  };
  // children_of returns a reference, so the empty case needs a vector that outlives the call.
  static const std::vector<std::string_view> kNoChildren;
  auto children_of = [&](std::string_view path) -> const std::vector<std::string_view>& {
    auto found = graph.children.find(path);
    return found == graph.children.end() ? kNoChildren : found->second;
  };

  // The walk down hands each link its parent's articulation; the first link looks its
  // parent's up.
  const UsdPhysicsArticulation* parent_articulation = nullptr;
  if (auto edge = graph.parent_joints.find(body_path); edge != graph.parent_joints.end() && edge->second.parent)
    parent_articulation = graph.articulation_for_link(*edge->second.parent);
  const UsdPhysicsArticulation* articulation = nullptr;
  auto root = body_link(stage, graph, body_path, parent_articulation, articulation);
  if (!root) return root;
  std::vector<Frame> frames;
  frames.push_back({body_path, std::move(*root), articulation});
  while (true) {
    // This reference points into `frames`, and push_back may reallocate the vector, so `top` must
    // not be used after a push.
    Frame& top = frames.back();
    const auto& children = children_of(top.path);
    if (top.next_child < children.size()) {
      // The index advances before the child is pushed, so when this frame is on top again it
      // resumes with the next sibling.
      std::string_view child = children[top.next_child++];
      auto link = body_link(stage, graph, child, top.articulation, articulation);
      if (!link) return link;
      frames.push_back({child, std::move(*link), articulation});
      continue;
    }
    if (frames.size() == 1) return std::move(top.link);
    // The link is moved out before pop_back destroys its frame; the frame then on top is its
    // parent.
    Link done = std::move(top.link);
    frames.pop_back();
    frames.back().link.children.push_back(std::move(done));
  }
}

std::expected<std::vector<velkora_scene_descriptor::multibody::body::Body>, MessageError> build_root_bodies(
    const velkora_usd_scene::UsdStage& stage, const graph::SceneGraph& graph) {
  std::vector<std::string_view> roots;
  std::ranges::copy_if(graph.rigid_bodies, std::back_inserter(roots), [&](std::string_view path) {
    auto edge = graph.parent_joints.find(path);
    return edge == graph.parent_joints.end() || !edge->second.parent;
  });
  // Sorting by path makes the order of the bodies independent of the set's iteration order.
  std::ranges::stable_sort(roots);

  std::vector<velkora_scene_descriptor::multibody::body::Body> bodies;
  for (std::string_view root : roots) {
    auto link = build_link(stage, graph, root);
    if (!link) return std::unexpected(link.error());
    velkora_scene_descriptor::multibody::body::Body body;
    body.link = std::move(*link);
    body.mocap = false;
    // A root whose edge leads to the world has an entry in parent_joints and gets no free joint,
    // even when that edge is fixed. Kinematic roots get none either.
    if (!graph.parent_joints.contains(root) && !graph.kinematic_bodies.contains(root)) {
      velkora_scene_descriptor::multibody::joint::FreeJoint free;
      if (auto name = graph.free_joint_names.find(root); name != graph.free_joint_names.end()) free.name = name->second;
      body.free = free;
    }
    bodies.push_back(std::move(body));
  }
  return bodies;
}

}  // namespace usd2vsd_rs::joint
