#pragma once

// The bounds by which the broad phase compares colliders.

#include <cstdint>
#include <optional>

#include "phys_geom/obb3.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/pose.hpp"
#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"

namespace tarvensim_broadphase::interface {

/// A collider's bound in its own frame: its shape box grown by its margin, or, for
/// an infinite plane, only the margin.
struct ColliderLocalBound {
  enum class Kind : std::uint8_t { Finite, Infinite };
  Kind kind = Kind::Finite;
  Aabb3 box;
  float margin = 0.0f;

  static ColliderLocalBound finite(const Aabb3& box) { return {Kind::Finite, box, 0.0f}; }
  static ColliderLocalBound infinite(float margin) { return {Kind::Infinite, Aabb3{}, margin}; }
  bool is_infinite() const { return kind == Kind::Infinite; }
  friend bool operator==(const ColliderLocalBound&, const ColliderLocalBound&) = default;
};

/// A collider's bound in the world for one step: a world box, or, for an infinite
/// plane, its world pose (the plane's frame).
struct ColliderWorldBound {
  enum class Kind : std::uint8_t { Finite, Infinite };
  Kind kind = Kind::Finite;
  /// A finite bound whose box coordinates are all finite, decided when the bound is
  /// made: the searches ask for every collider they visit, the box is placed once.
  bool usable = false;
  Aabb3 aabb;
  Pose pose;

  static ColliderWorldBound finite(const Aabb3& aabb) { return {Kind::Finite, is_finite(aabb), aabb, Pose{}}; }
  static ColliderWorldBound infinite(const Pose& pose) { return {Kind::Infinite, false, Aabb3{}, pose}; }
  bool is_infinite() const { return kind == Kind::Infinite; }
  /// The box the searches use: present for a finite bound whose coordinates are all
  /// finite. A box with a NaN or infinite coordinate (a body that blew up) counts as
  /// absent, so it is paired with nothing instead of poisoning every union.
  OptionalAabb usable_aabb() const {
    const Aabb3* box = usable_box();
    return box != nullptr ? OptionalAabb(*box) : std::nullopt;
  }
  /// `usable_aabb` as a pointer into this bound (null when absent): the searches
  /// read it for every collider they visit without copying the box.
  const Aabb3* usable_box() const { return usable ? &aabb : nullptr; }
};

/// The model data the boxes of asset-backed shapes come from; the two run-time
/// indexes may be absent.
struct ShapeBoundAssets {
  const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields;
  const tarvensim_core::model::asset::convex::RuntimeConvexHullIndex* hull_index = nullptr;
  const tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds* sdf_bounds = nullptr;
};

/// The shape's box in its own frame (capsules and cylinders extend along
/// `shape_axis`, 0 = X, 1 = Y, 2 = Z); none for an infinite plane. Non-positive
/// sizes and unknown asset ids fault with the shape checks' messages.
OptionalAabb shape_box(const tarvensim_core::model::collider::Shape& shape, std::uint64_t shape_axis,
                       const ShapeBoundAssets& assets);

/// `Infinite(margin)` for an infinite plane; otherwise `Finite` of the shape box
/// with `margin` subtracted from each minimum and added to each maximum.
ColliderLocalBound local_bound(const tarvensim_core::model::collider::Shape& shape, float margin,
                               std::uint64_t shape_axis, const ShapeBoundAssets& assets);

/// The enclosing axis-aligned box of `box` placed by `pose`: the oriented box with
/// centre pose(centre of box), half extents (max − min)/2 and the pose's rotation.
/// Always inline, like the maths it calls: every collider's world box is placed by
/// it, and a box returned through memory is stored in pieces and read back whole.
[[gnu::always_inline]] inline Aabb3 place_box(const Pose& pose, const Aabb3& box) {
  phys_geom::obb3::OrientedBoundingBox3 obb;
  obb.rotation = pose.rotation;
  obb.center = pose.apply((box.min + box.max) * 0.5f);
  obb.half_extents = (box.max - box.min) * 0.5f;
  return obb.axis_aligned_bounding_box();
}

/// A collider's local pose relative to its owner.
inline Pose local_pose(const tarvensim_core::model::collider::Collider& collider) {
  return Pose{collider.rotation, collider.translation};
}

}  // namespace tarvensim_broadphase::interface
