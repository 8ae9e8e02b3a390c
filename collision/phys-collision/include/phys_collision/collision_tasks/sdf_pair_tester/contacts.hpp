#pragma once

// From optimised query points to at most four contacts of an SDF pair: each point
// becomes a candidate (the nearest points of both surfaces and a normal out of A),
// near-duplicates merge, and the set is reduced to the deepest contact and the ones
// that spread farthest from it.

#include <optional>
#include <vector>

#include <Eigen/Core>

#include "phys_collision/collision_tasks/sdf_pair_tester/field_view.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/frame.hpp"
#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"
#include "phys_collision/concave_manifold/concave_manifold.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

/// One candidate, in A's frame.
struct SdfContact {
  /// A's surface point nearest to the optimised point.
  Eigen::Vector3f point_a = Eigen::Vector3f::Zero();
  /// B's surface point nearest to it.
  Eigen::Vector3f point_b = Eigen::Vector3f::Zero();
  /// Unit normal out of A toward B.
  Eigen::Vector3f normal = Eigen::Vector3f::UnitX();
  /// (point_a − point_b)·normal: positive where the shapes overlap.
  float separation = 0.0f;
};

/// The candidate of an optimised sample (`margin` the pair's raw margin), or none.
/// With tol = gradient_tolerance and mx = max(d_A, d_B):
///   1. when mx > 0, one Newton step p − mx·g/|g| (g the gradient of the larger
///      distance, clamped to the query box) replaces the sample when it samples and
///      lowers mx;
///   2. both distances finite and both gradients longer than tol, else none;
///   3. point_a = p − d_A·n_A, point_b = p − d_B·n_B (n the unit gradients);
///   4. normal = ∇d_A − ∇d_B normalised, else point_a − point_b, else the offset of B,
///      whichever first is longer than tol; none if all are shorter;
///   5. none when mx > max(margin, 0) (NaN counting as 0), or when the shapes overlap
///      (separation > 0) with point_b→point_a more than 45° (min_alignment_cosine)
///      away from the normal.
std::optional<SdfContact> filtered_sdf_candidate(const SdfFieldView& a, const SdfFieldView& b,
                                                 const SdfPairFrame& frame, const SdfSample& sample,
                                                 const SdfPairOptions& options, float margin);

/// The candidate of an optimised sample when B is a sphere of radius `radius`: the
/// sample's own (`filtered_sdf_candidate`), replaced by a deeper one (larger
/// separation) of the point halfway between the sphere's support point toward A,
/// s = c − r·n (c its centre, n = ∇d_A/|∇d_A| at the optimised point, s clamped to the
/// query box), and A's surface along n: s − (d_A(s)/2)·n, clamped too. That point is
/// taken only where A's normal is still n (within merge_normal_cosine), that is where
/// A is flat between the two points. A seed without a candidate stays without.
/// The objective has a kink where the two surfaces cross, which the descent cannot
/// follow: its points stop wherever they meet the crossing, around the rim of the
/// overlap, and their candidates tilt with the sphere's surface there and carry less
/// than the overlap's depth. On a face the support point is the sphere's deepest
/// point, so every seed gives the one contact a sphere has there.
std::optional<SdfContact> filtered_sphere_candidate(const SdfFieldView& a, const SdfFieldView& b,
                                                    const SdfPairFrame& frame, const SdfSample& sample,
                                                    float radius, const SdfPairOptions& options, float margin);

/// The contacts of one pair, in insertion order.
struct SdfContactSetBuilder {
  std::vector<SdfContact> contacts;

  /// Appends `contact` unless a stored one is a duplicate (both points within
  /// merge_distance, normals within merge_normal_cosine): the first duplicate is
  /// replaced when `contact` separates strictly more, else `contact` is dropped.
  void push(const SdfContact& contact, const SdfPairOptions& options);

  /// At most min(max_contacts, 4) contacts: sorted by separation, largest first
  /// (stable); those more than plane_tolerance behind the first one's plane dropped;
  /// then the first and, in turn, the one farthest (smallest squared distance between
  /// point_a's) from those taken. The manifold carries them in that order in world
  /// axes, normals from B toward A, depth = separation, and is turned back into the
  /// caller's order when the pair was flipped. Empties the set.
  concave_manifold::ConcaveManifold into_manifold(const SdfPair& pair, const SdfPairOptions& options);
};

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
