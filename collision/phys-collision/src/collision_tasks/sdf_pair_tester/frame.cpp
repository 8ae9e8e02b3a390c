/*
 * Sets up the local frame of A in which a pair of distance fields is searched, and the box the
 * search stays in. Creating the frame rejects pairs whose inner boxes are farther apart than the
 * margin; sampling then evaluates both fields at one point and brings B's gradient back to A's
 * frame. The seed points spread evenly over a box as starting positions.
 */
#include "phys_collision/collision_tasks/sdf_pair_tester/frame.hpp"

#include <algorithm>
#include <cmath>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {
namespace {

using Eigen::Vector3f;
using phys_geom::aabb3::Aabb3;

Aabb3 intersection(const Aabb3& a, const Aabb3& b) { return Aabb3{a.min.cwiseMax(b.min), a.max.cwiseMin(b.max)}; }

Aabb3 grown(const Aabb3& box, float by) { return Aabb3{box.min.array() - by, box.max.array() + by}; }

/// lo ≤ hi on every axis (false for NaN bounds).
bool is_valid(const Aabb3& box) { return (box.min.array() <= box.max.array()).all(); }

}  // namespace

// Encloses all eight transformed corners, so the result can be larger than the rotated box. The
// bits of k choose max or min per axis: k = 5 takes max x, min y, max z.
Aabb3 transform_b_bound_to_a(const Aabb3& box, const Eigen::Quaternionf& rotation, const Vector3f& translation) {
  const Eigen::Matrix3f r = rotation.toRotationMatrix();
  Aabb3 out{Vector3f::Constant(INFINITY), Vector3f::Constant(-INFINITY)};
  for (int k = 0; k < 8; ++k) {
    const Vector3f corner((k & 4) != 0 ? box.max.x() : box.min.x(), (k & 2) != 0 ? box.max.y() : box.min.y(),
                          (k & 1) != 0 ? box.max.z() : box.min.z());
    const Vector3f p = r * corner + translation;
    out.min = out.min.cwiseMin(p);
    out.max = out.max.cwiseMax(p);
  }
  return out;
}

Vector3f clamp_point_to_aabb(const Vector3f& point, const Aabb3& box) {
  if (!is_valid(box)) tarven_utils::fault("clamp box is inverted or not a number");
  return point.cwiseMax(box.min).cwiseMin(box.max);
}

// Mirrors the digits of j behind the point: 6 is 110 in base 2 and becomes 0.011, or 0.375. The
// base must be at least 2, as j would never shrink with base 1.
float radical_inverse(std::uint64_t j, std::uint64_t base) {
  double value = 0.0;
  double weight = 1.0 / static_cast<double>(base);
  for (; j > 0; j /= base) {
    value += static_cast<double>(j % base) * weight;
    weight /= static_cast<double>(base);
  }
  return static_cast<float>(value);
}

std::vector<Vector3f> seed_points(const Aabb3& box, std::uint64_t count) {
  std::vector<Vector3f> seeds;
  seeds.reserve(count);
  const Vector3f extent = box.max - box.min;
  // Starts at 1 because j = 0 would land on the box's min corner. The first seed is at (1/2, 1/3,
  // 1/5) of the extent.
  for (std::uint64_t j = 1; j <= count; ++j) {
    const Vector3f u(radical_inverse(j, 2), radical_inverse(j, 3), radical_inverse(j, 5));
    seeds.emplace_back(box.min + extent.cwiseProduct(u));
  }
  return seeds;
}

std::optional<SdfPairFrame> SdfPairFrame::create(const SdfFieldView& a, const SdfFieldView& b, const SdfPair& pair) {
  const float m = tarven_utils::fmax(pair.margin, 0.0f);
  SdfPairFrame frame;
  frame.rotation_b_to_a = (pair.orientation_a.conjugate() * pair.orientation_b).normalized();
  frame.rotation_a_to_b = frame.rotation_b_to_a.conjugate();
  frame.offset_b_local = pair.orientation_a.conjugate() * pair.offset_b;
  // The inverse of p → R·p + t is Rᵀ·p − Rᵀ·t. Only Rᵀ·t is stored, without the sign, so sample
  // subtracts it.
  frame.translation_a_to_b = frame.rotation_a_to_b * frame.offset_b_local;

  const Aabb3 inner_b = transform_b_bound_to_a(b.inner, frame.rotation_b_to_a, frame.offset_b_local);
  // Per axis at most one difference is positive: A ending at 1 and B starting at 1.3 leave a gap
  // of 0.3, and overlapping axes give 0.
  const Vector3f gap =
      (a.inner.min - inner_b.max).cwiseMax(inner_b.min - a.inner.max).cwiseMax(Vector3f::Zero());
  if (gap.squaredNorm() > m * m) return std::nullopt;

  const Aabb3 outer_b = transform_b_bound_to_a(b.outer, frame.rotation_b_to_a, frame.offset_b_local);
  const Aabb3 outer = intersection(a.outer, outer_b);
  // Each side grows by half the margin, so they meet in the middle: with that gap and m = 0.4, x
  // runs from 1.1 to 1.2.
  const Aabb3 half_margin = intersection(grown(a.inner, 0.5f * m), grown(inner_b, 0.5f * m));
  frame.query_box = intersection(outer, half_margin);
  // Disjoint boxes intersect to min > max, so this is also the test for no overlap.
  if (!is_valid(outer) || !is_valid(half_margin) || !is_valid(frame.query_box)) return std::nullopt;
  return frame;
}

std::optional<SdfSample> SdfPairFrame::sample(const SdfFieldView& a, const SdfFieldView& b,
                                              const Vector3f& point) const {
  const auto on_a = a.sample(point);
  if (!on_a) return std::nullopt;
  const auto on_b = b.sample(rotation_a_to_b * point - translation_a_to_b);
  if (!on_b) return std::nullopt;
  // A gradient is a direction, so it is rotated but not translated.
  return SdfSample{point, on_a->distance, on_b->distance, on_a->gradient, rotation_b_to_a * on_b->gradient};
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester
