#pragma once

// The pair frame of an SDF pair: everything in A's local frame. The query box is the
// region where both shapes can touch within the margin; seeds are placed in it and
// every moved point is clamped to it.

#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_collision/collision_tasks/sdf_pair_tester/field_view.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

/// Both fields sampled at one point of A's frame; both gradients in A's axes.
struct SdfSample {
  Eigen::Vector3f point = Eigen::Vector3f::Zero();
  float distance_a = 0.0f;
  float distance_b = 0.0f;
  Eigen::Vector3f gradient_a = Eigen::Vector3f::Zero();
  Eigen::Vector3f gradient_b = Eigen::Vector3f::Zero();
};

struct SdfPairFrame {
  phys_geom::aabb3::Aabb3 query_box;
  /// Carries A-local vectors into B's axes: conj(rotation_b_to_a).
  Eigen::Quaternionf rotation_a_to_b = Eigen::Quaternionf::Identity();
  /// conj(orientation_a)·orientation_b.
  Eigen::Quaternionf rotation_b_to_a = Eigen::Quaternionf::Identity();
  /// rotation_a_to_b·offset_b_local: a point p of A's frame is
  /// rotation_a_to_b·p − translation_a_to_b in B's frame.
  Eigen::Vector3f translation_a_to_b = Eigen::Vector3f::Zero();
  /// B's centre minus A's centre in A's axes.
  Eigen::Vector3f offset_b_local = Eigen::Vector3f::Zero();

  /// The frame of `pair`, with m = max(pair.margin, 0) (NaN counting as 0):
  ///   none when the gap between the inner boxes (B's carried into A's frame) is
  ///   longer than m;
  ///   query box = (A.outer ∩ B.outer) ∩ ((A.inner + m/2) ∩ (B.inner + m/2)),
  ///   none when any of the three intersections is empty.
  static std::optional<SdfPairFrame> create(const SdfFieldView& a, const SdfFieldView& b, const SdfPair& pair);

  /// A's field at p, then B's at rotation_a_to_b·p − translation_a_to_b, with B's
  /// gradient turned into A's axes; none when either field sample fails.
  std::optional<SdfSample> sample(const SdfFieldView& a, const SdfFieldView& b, const Eigen::Vector3f& point) const;
};

/// The axis-aligned box, in A's frame, of the eight corners of `box` (B's frame) after
/// rotation by `rotation` (B to A) and translation by `translation` (B's centre in A).
phys_geom::aabb3::Aabb3 transform_b_bound_to_a(const phys_geom::aabb3::Aabb3& box, const Eigen::Quaternionf& rotation,
                                               const Eigen::Vector3f& translation);

/// Each coordinate clamped into [lo, hi]; a box with lo > hi or a NaN bound is a
/// broken invariant ("clamp box is inverted or not a number").
Eigen::Vector3f clamp_point_to_aabb(const Eigen::Vector3f& point, const phys_geom::aabb3::Aabb3& box);

/// The radical inverse of j in base b: the base-b digits of j, least significant
/// first, weighted 1/b, 1/b², …
float radical_inverse(std::uint64_t j, std::uint64_t base);

/// Seeds j = 1 … count: lo + (hi − lo) ⊙ (φ2(j), φ3(j), φ5(j)) of `box`.
std::vector<Eigen::Vector3f> seed_points(const phys_geom::aabb3::Aabb3& box, std::uint64_t count);

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
