#pragma once

#include <cstdint>
#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_geom/aabb3.hpp"
#include "tarvensim_core/model/collider/shape.hpp"

namespace tarvensim_core::model {
class Model;
}

namespace tarvensim_core::model::collider {

/// What a collider is attached to.
enum class BodyKind : std::uint32_t { Link = 0, Mocap = 1 };

/// A low-level link or a mocap body, by index.
struct BodyRef {
  BodyKind kind = BodyKind::Link;
  std::uint64_t index = 0;

  static constexpr BodyRef link(std::uint64_t index) { return {BodyKind::Link, index}; }
  static constexpr BodyRef mocap(std::uint64_t index) { return {BodyKind::Mocap, index}; }
  friend constexpr bool operator==(const BodyRef&, const BodyRef&) = default;
};

/// The collision group of a collider and the groups it collides with; at least
/// one word is non-zero.
struct CollisionMask {
  std::uint32_t collide_group = 1;
  std::uint32_t collide_with = 1;
};

/// One collision shape attached to a link or mocap body.
struct Collider {
  BodyRef parent;
  Shape shape;
  /// Index into `PhysMaterials`.
  std::uint64_t material_index = 0;
  CollisionMask collision_mask;
  /// Orientation of the shape frame in the body frame (unit, stored x, y, z, w).
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  /// Origin of the shape frame in the body frame.
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  /// The higher-priority collider of a contact supplies the contact material.
  std::uint32_t priority = 0;
  /// Contact settings of the geometry, read by the contact pipeline.
  float margin = 0.0f;
  float gap = 0.0f;

  /// The collider's axis-aligned box in its body's frame, or none for an infinite
  /// plane. The shape's box (lo, hi) in the shape frame becomes an oriented box
  /// with this rotation, half extents (hi − lo)/2 and centre
  ///   translation + rotation · (lo + hi)/2
  /// (the offset of an off-centre hull, SDF or height-field box is rotated with
  /// the shape, so the result encloses it), whose axis-aligned box is
  ///   centre ± |R| · half extents.
  /// Reads the model's `AssetSet<HField>` (required: "Type not found: ..."),
  /// `LowPhyScene` (required: "Data not found: ...", for the shape axis) and the
  /// optional `RuntimeConvexHullIndex` and `RuntimeSdfOctreeBounds`. Shape sizes
  /// and asset indices are checked and fault with their messages.
  std::optional<phys_geom::aabb3::Aabb3> compute_local_bound(const Model& model) const;
};

}  // namespace tarvensim_core::model::collider
