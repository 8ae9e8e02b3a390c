#pragma once

// The user's view of a compiled scene: bodies, links, joints, geometries and
// floating bases of the scene descriptor, numbered, named and mapped to where they
// ended up in the low-level scene.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_hl/model/collider/geom_low_map.hpp"
#include "tarvensim_hl/model/link/low_link_map.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/multibody/joint.hpp"

namespace tarvensim_hl::model::apparent {

enum class BodyKind : std::uint8_t {
  /// Root without joints and without a free joint: welded to the world (or a mocap).
  Fixed = 0,
  /// Has a free joint: moves as a floating base.
  FloatingBase = 1,
  /// Root link with joints.
  JointType = 2,
};

/// A consecutive range of a list.
struct IndexRange {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

struct ApparentBody {
  /// The root link's name.
  std::optional<std::string> name;
  BodyKind kind = BodyKind::Fixed;
  bool mocap = false;
  /// Meaningful for a floating-base body.
  std::uint64_t floating_base = 0;
  IndexRange links;
  IndexRange joints;
  IndexRange geoms;
};

struct ApparentLink {
  std::optional<std::uint64_t> parent;
  /// Present only when the link has joints.
  std::optional<IndexRange> joints;
  std::vector<std::uint64_t> children;
  /// Own geometries (user geometry indices).
  std::vector<std::uint64_t> geoms;
  std::optional<std::string> name;
  /// Relative to the parent link (to the world for a root).
  Eigen::Quaternionf local_rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f local_translation = Eigen::Vector3f::Zero();
  std::uint64_t body = 0;
  float gravcomp = 0.0f;
  bool disable_self_collision = false;
};

struct ApparentJoint {
  velkora_scene_descriptor::multibody::joint::Joint joint;
  std::uint64_t link = 0;
  /// Low-level joint index (= its low-level link index − 1); absent for the joints of
  /// a floating-base root, which get no low-level joint.
  std::optional<std::uint64_t> low_joint;
};

struct ApparentGeometry {
  /// Absent for a world-level geometry.
  std::optional<std::uint64_t> owner;
  /// Pose relative to the owner.
  velkora_scene_descriptor::multibody::geom::Geometry geometry;
};

struct FloatingBase {
  std::optional<std::string> name;
  float friction_loss = 0.0f;
  float armature = 0.0f;
  std::uint64_t body = 0;
  /// Low-level joint index of the three-DOF translation joint; the ball joint follows it.
  std::optional<std::uint64_t> low_joint;
};

class ApparentModel final : public tarvensim_core::anyset::Storable<ApparentModel, tarvensim_core::plugin::Module> {
public:
  /// Installs the geometry low maps (one per user geometry) and builds the collider
  /// to geometry map over `low_collider_count` colliders (entries no geometry
  /// claims stay absent, all bits set). A collider index past the count faults.
  void set_geom_low_maps(std::vector<collider::GeomLowMap> maps, std::uint64_t low_collider_count);

  /// Axis along which planes, capsules and cylinders lie: always 2 (z).
  std::uint64_t shape_axis = 2;
  /// In descriptor body order.
  std::vector<ApparentBody> bodies;
  /// Body by body, each body's links in depth-first pre-order.
  std::vector<ApparentLink> links;
  /// One per link once the low-level scene is built.
  std::vector<link::LowLinkMap> low_link_maps;
  /// World-level geometries first, then body by body each link's own.
  std::vector<ApparentGeometry> geoms;
  /// One per geometry once the low-level scene is built.
  std::vector<collider::GeomLowMap> geom_low_maps;
  /// Per low-level collider, the user geometry it came from (kAbsentIndex: none).
  std::vector<std::uint64_t> collider_to_geom;
  /// In link order, each link's joints in descriptor order.
  std::vector<ApparentJoint> joints;
  /// In body order.
  std::vector<FloatingBase> floating_bases;
  std::map<std::string, std::uint64_t> body_names;
  std::map<std::string, std::uint64_t> link_names;
  std::map<std::string, std::uint64_t> geom_names;
  std::map<std::string, std::uint64_t> floating_base_names;
  std::map<std::string, std::uint64_t> joint_names;
};

}  // namespace tarvensim_hl::model::apparent

TARVEN_TYPE_NAME(tarvensim_hl::model::apparent::ApparentModel, "tarvensim_hl::model::apparent::ApparentModel");
