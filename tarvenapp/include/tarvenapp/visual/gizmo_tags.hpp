#pragma once

// Marker entities that the gizmo systems draw: one per collider-carrying geometry, joint
// and site of a spawned world, each a child of its link's entity (or of the world root)
// with a transform and a global transform.

#include <cstdint>
#include <optional>
#include <string>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/multibody/joint.hpp"
#include "velkora_scene_descriptor/multibody/site.hpp"

namespace tarvenapp::visual {

/// Who owns the first collider of a geometry's range in the low-level scene.
enum class ColliderOwnerKind : std::uint8_t { World = 0, Link = 1, Mocap = 2 };

struct ColliderGizmosTag {
  velkora_scene_descriptor::multibody::geom::Geometry geometry;
  /// The geometry's low-level colliders: first index and count.
  std::uint64_t first_collider = 0;
  std::uint64_t collider_count = 0;
  ColliderOwnerKind owner_kind = ColliderOwnerKind::World;
};

/// At the joint's anchor in its link's frame (identity rotation).
struct JointGizmosTag {
  std::optional<std::string> name;
  velkora_scene_descriptor::multibody::joint::JointType kind = velkora_scene_descriptor::multibody::joint::JointType::Revolute;
  /// Revolute and slide joints only, in the link frame.
  std::optional<Eigen::Vector3f> axis;
  float lower = 0.0f;
  float upper = 0.0f;
  /// Both bounds are finite.
  bool limited = false;
};

/// At the site's pose in its link's frame.
struct SiteGizmosTag {
  velkora_scene_descriptor::multibody::site::Site site;
};

}  // namespace tarvenapp::visual

TARVEN_TYPE_NAME(tarvenapp::visual::ColliderGizmosTag, "tarvenapp::visual::ColliderGizmosTag");
TARVEN_TYPE_NAME(tarvenapp::visual::JointGizmosTag, "tarvenapp::visual::JointGizmosTag");
TARVEN_TYPE_NAME(tarvenapp::visual::SiteGizmosTag, "tarvenapp::visual::SiteGizmosTag");
