#pragma once

// The converter's working state for one stage: what it learns of bodies, joints,
// articulations, geometry and materials, filled step by step and copied into the `World`
// at the end. Every key is a prim path, a view of text that outlives the graph: a body's path
// is its prim's path in the stage, whose prims nested in each other share one text, so the
// graph of a chain of n nested bodies takes memory linear in n and not in the sum of its
// paths' lengths. A relationship target is held as the view of the rigid body it names.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "usd2vsd_rs/diagnostic/converter_diagnostics.hpp"
#include "usd2vsd_rs/graph/ordered_set.hpp"
#include "velkora_scene_descriptor/actuator.hpp"
#include "velkora_scene_descriptor/assets.hpp"
#include "velkora_scene_descriptor/constraint/equality_weld.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_usd_scene/schemas/articulation.hpp"
#include "velkora_usd_scene/schemas/physics_material.hpp"
#include "velkora_usd_scene/schemas/rigid_body.hpp"

namespace usd2vsd_rs::graph {

enum class JointEdgeKind { Revolute, Prismatic, Spherical, Fixed };

/// The joint joining a link to its parent in the link tree, stored under the child.
struct JointEdge {
  std::string joint{};
  /// Absent when the parent is the world.
  std::optional<std::string_view> parent{};
  /// A fixed edge carries none of the joint data below.
  JointEdgeKind kind = JointEdgeKind::Fixed;
  /// The authored type token of the matching drive.
  std::optional<std::string> drive_type{};
  /// Radians for revolute and spherical joints, lengths for prismatic ones.
  std::optional<float> lower_limit{};
  std::optional<float> upper_limit{};
  std::optional<float> max_force{};
  std::optional<float> damping{};
  std::optional<float> stiffness{};
  /// In the child link's frame.
  std::array<float, 3> axis{0, 0, 0};
  /// The tree runs from the joint's body1 to its body0.
  bool reversed = false;

  bool operator==(const JointEdge&) const = default;
};

/// Two paths, the byte-wise smaller first.
using LinkPair = std::array<std::string_view, 2>;

struct SceneGraph {
  /// In sorted path order.
  OrderedSet<std::string_view> rigid_bodies;
  OrderedSet<LinkPair> collision_ignore_link_pairs;
  /// Geometry attached to no rigid body.
  std::vector<velkora_scene_descriptor::multibody::geom::Geometry> world_geoms;
  std::vector<velkora_scene_descriptor::actuator::Actuator> actuators;
  std::vector<velkora_scene_descriptor::constraint::EqualityWeld> welds;
  velkora_scene_descriptor::assets::AssetSpecs assets;
  std::map<std::string_view, velkora_usd_scene::UsdPhysicsBody, std::less<>> bodies;
  std::set<std::string_view, std::less<>> kinematic_bodies;
  /// Body path → the path of the free joint that names it.
  std::map<std::string_view, std::string, std::less<>> free_joint_names;
  std::map<std::string_view, std::vector<std::string_view>, std::less<>> children;
  /// Child link path → the joint to its parent.
  std::map<std::string_view, JointEdge, std::less<>> parent_joints;
  std::map<std::string, velkora_usd_scene::UsdPhysicsArticulation, std::less<>> articulations;
  /// Body path → the path of the articulation rooted at it.
  std::map<std::string_view, std::string, std::less<>> articulation_roots;
  std::map<std::string_view, std::vector<velkora_scene_descriptor::multibody::geom::Geometry>, std::less<>> link_geoms;
  /// Material prim path → render material key.
  std::map<std::string, std::string, std::less<>> material_keys;
  std::map<std::string, velkora_usd_scene::UsdPhysicsMaterial, std::less<>> physics_materials;

  /// Stores the articulation under its path, replacing an earlier one of that path.
  void add_articulation(velkora_usd_scene::UsdPhysicsArticulation articulation);
  /// The articulation rooted at the link, else the one whose prim is the link or its
  /// nearest ancestor prim, else that of the link's parent link, up to the world.
  const velkora_usd_scene::UsdPhysicsArticulation* articulation_for_link(std::string_view link_path) const;
  /// The link's own articulation, without looking at its parent links: the one rooted at
  /// it, else the one whose prim is the link or its nearest ancestor prim.
  const velkora_usd_scene::UsdPhysicsArticulation* own_articulation(std::string_view link_path) const;

  /// The stored path of the rigid body at `path`; none when it is no rigid body.
  std::optional<std::string_view> rigid_body(std::string_view path) const;

  /// Adds the pair, smaller path first; a path paired with itself adds nothing, and a pair
  /// already present keeps its place. Both views outlive the graph.
  void add_collision_ignore_link_pair(std::string_view a, std::string_view b);
  std::vector<LinkPair> get_collision_ignore_link_pairs() const;
  /// Drops every pair with a path that is no rigid body, reporting each at its first path.
  void validate_collision_ignore_link_pairs(const std::filesystem::path& source_path,
                                            diagnostic::ConverterDiagnostics& diagnostics);
};

}  // namespace usd2vsd_rs::graph
