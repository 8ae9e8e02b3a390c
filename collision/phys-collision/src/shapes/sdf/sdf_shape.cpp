/*
 * Presents an octree distance field as a collision shape with bounds, point distance, containment
 * and raycasts. The constructor derives the solid's box and the volume once from the field. A
 * raycast clips the ray to the field's box, marches along it by sampled distances until it lands
 * on the surface or brackets a sign change, narrows such a bracket by bisection, and takes the
 * normal from the field's gradient at the final point.
 */
#include "phys_collision/shapes/sdf/sdf_shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "morton_octree/key.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tiny_squared.hpp"

namespace phys_collision::shapes::sdf {
namespace {

using Eigen::Vector3f;
using raycast::Ray;
using raycast::RayHit;

/// Distances within this of zero count as on the surface.
constexpr float kSurfaceEpsilon = 1e-4f;
// A ray that has not reached the surface after this many steps counts as a miss.
constexpr int kMaxMarchSteps = 128;
// Each halving costs one field sample. A bracket 1 long drops below the width limit after 17 of
// them, since 2⁻¹⁷ is about 7.6e-6.
constexpr int kMaxBisections = 32;
constexpr float kBisectionWidth = 1e-5f;
using tolerances::kTinySquared;

std::optional<float> distance_at(const SdfOctreeField& field, const Ray& ray, float t) {
  const auto d = field.signed_distance(ray.origin + t * ray.direction);
  if (!d) return std::nullopt;
  return *d;
}

// Compares sign bits, so −0 counts as negative and +0 as positive.
bool signs_differ(float a, float b) { return std::signbit(a) != std::signbit(b); }

std::optional<RayHit> bisect_and_finish(const SdfOctreeField& field, const Ray& ray, float t_a, float d_a, float t_b,
                                        float d_b) {
  const auto found = bisect_bracket(field, ray, t_a, d_a, t_b, d_b);
  if (!found) return std::nullopt;
  return finish_raycast(field, ray, found->first);
}

}  // namespace

// Trilinear values never go below the smallest corner, so a leaf with only positive corners holds
// no solid and can be left out. The box starts inverted so that the first leaf kept sets it, and
// if none is kept the field's bounds replace it.
phys_geom::aabb3::Aabb3 solid_bound(const SdfOctreeField& field) {
  phys_geom::aabb3::Aabb3 solid{Vector3f::Constant(INFINITY), Vector3f::Constant(-INFINITY)};
  bool found = false;
  for (const SdfLeaf& leaf : field.leaves()) {
    if (!std::ranges::any_of(leaf.corners, [](float d) { return d <= 0.0f; })) continue;
    // A leaf without a box cannot be sampled (its samples are invalid): it holds no solid.
    const auto box = morton_octree::octree::leaf_bound(field.bounds(), field.max_depth(),
                                                       morton_octree::key::MortonKey{leaf.code, leaf.level});
    if (!box) continue;
    solid.min = solid.min.cwiseMin(box->min);
    solid.max = solid.max.cwiseMax(box->max);
    found = true;
  }
  return found ? solid : field.bounds();
}

// The solid bound reads field_, not the moved-from parameter, so field_ must be declared before
// solid_bound_ in the class. The volume is that of the field's whole box.
SdfShape::SdfShape(SdfOctreeField field) : field_(std::move(field)), solid_bound_(sdf::solid_bound(field_)) {
  const Vector3f extent = field_.bounds().max - field_.bounds().min;
  volume_ = tarven_utils::fmax(extent.x() * extent.y() * extent.z(), 0.0f);
}

float SdfShape::signed_distance_to_point(const Vector3f& point) const {
  const auto d = field_.signed_distance(point);
  if (d) return *d;
  // A point that is in the domain but cannot be sampled is given distance 0, which counts as on
  // the surface.
  if (d.error() != SdfSampleError::OutsideDomain) return 0.0f;
  const auto& box = field_.bounds();
  // Per axis max(min − p, 0, p − max), NaN ignored.
  Vector3f gap;
  for (int i = 0; i < 3; ++i) {
    // For a box from −1 to 1, point (4, 5, 0) has gaps (3, 4, 0) and distance 5. This measures to
    // the box, not to the solid inside it.
    gap[i] = tarven_utils::fmax(tarven_utils::fmax(box.min[i] - point[i], 0.0f), point[i] - box.max[i]);
  }
  return gap.norm();
}

PointContainment SdfShape::contains_point_with_threshold(const Vector3f& point, float threshold) const {
  const float d = signed_distance_to_point(point);
  if (std::abs(d) <= threshold) return PointContainment::OnBoundary;
  return d < 0.0f ? PointContainment::Inside : PointContainment::Outside;
}

// Both values are the distance from the origin to the farthest corner of the field's box, so they
// also cover empty space around the solid.
std::pair<float, float> SdfShape::max_radius_and_max_angular_expansion() const {
  const auto& box = field_.bounds();
  float radius = 0.0f;
  for (int k = 0; k < 8; ++k) {
    const Vector3f corner((k & 4) != 0 ? box.max.x() : box.min.x(), (k & 2) != 0 ? box.max.y() : box.min.y(),
                          (k & 1) != 0 ? box.max.z() : box.min.z());
    radius = tarven_utils::fmax(radius, corner.norm());
  }
  return {radius, radius};
}

std::optional<RayHit> SdfShape::raycast(const Ray& ray, bool discard_inside, float max_distance) const {
  // Slab test against the bounds; a zero direction component becomes a huge positive inverse.
  const auto& box = field_.bounds();
  float t_near = -std::numeric_limits<float>::infinity();
  float t_far = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    const float v = ray.direction[i];
    // With direction 0 and the origin at 0 in a slab from −1 to 1, a is −1e15 and b is 1e15, so
    // the axis sets no practical limit. Dividing by zero could instead give NaN for an origin
    // exactly on a face.
    const float inverse = (v < 0.0f ? -1.0f : 1.0f) / std::max(std::abs(v), 1e-15f);
    const float a = (box.min[i] - ray.origin[i]) * inverse;
    const float b = (box.max[i] - ray.origin[i]) * inverse;
    t_near = tarven_utils::fmax(t_near, tarven_utils::fmin(a, b));
    t_far = tarven_utils::fmin(t_far, tarven_utils::fmax(a, b));
  }
  const float t_end = tarven_utils::fmin(max_distance, t_far);
  const float t_start = tarven_utils::fmax(t_near, 0.0f);
  if (t_start > t_end) return std::nullopt;

  float t = t_start;
  auto d = distance_at(field_, ray, t);
  if (!d) return std::nullopt;
  // When t_near is not positive the march starts at the origin itself, so d tells whether the
  // origin is in the solid. An origin within the surface tolerance goes on to the loop and is
  // reported at t = 0 with the field's normal.
  if (t_near <= 0.0f && *d < -kSurfaceEpsilon) {
    if (discard_inside) return std::nullopt;
    return RayHit{0.0f, -ray.direction};
  }

  // Sphere tracing: a step of |d| cannot cross the surface of an exact distance field; the
  // quarter-step look-behind and look-ahead catch crossings an interpolated field hides.
  float distance = *d;
  // With distance 0.4 at t = 0, the step lands at 0.4, the look-behind at 0.3 and the look-ahead
  // at 0.5, as far as t_end allows. The look-behind samples are tested before the look-ahead ones
  // so that the nearer crossing is returned.
  for (int step = 0; step < kMaxMarchSteps; ++step) {
    if (std::abs(distance) <= kSurfaceEpsilon) return finish_raycast(field_, ray, t);
    if (t >= t_end) return std::nullopt;
    const float stride = std::abs(distance);
    const float t1 = std::min(t + stride, t_end);
    // At large t a small stride can be lost to rounding. Without this exit the loop would repeat
    // the same sample.
    if (t1 <= t) return std::nullopt;
    const auto dn = distance_at(field_, ray, t1);
    if (!dn) return std::nullopt;
    if (std::abs(*dn) <= kSurfaceEpsilon) return finish_raycast(field_, ray, t1);
    if (signs_differ(*dn, distance)) return bisect_and_finish(field_, ray, t, distance, t1, *dn);

    const float tb = std::max(t1 - stride / 4.0f, t);
    if (tb > t) {
      const auto db = distance_at(field_, ray, tb);
      if (!db) return std::nullopt;
      t = tb;
      distance = *db;
    }
    float tf = std::min(t1 + stride / 4.0f, t_end);
    float df = *dn;
    if (tf > t1) {
      const auto ahead = distance_at(field_, ray, tf);
      if (!ahead) return std::nullopt;
      df = *ahead;
    } else {
      tf = t1;
    }
    if (std::abs(distance) <= kSurfaceEpsilon) return finish_raycast(field_, ray, t);
    if (signs_differ(distance, *dn)) return bisect_and_finish(field_, ray, t, distance, t1, *dn);
    if (std::abs(df) <= kSurfaceEpsilon) return finish_raycast(field_, ray, tf);
    if (signs_differ(df, *dn)) return bisect_and_finish(field_, ray, t1, *dn, tf, df);
    // The march resumes from t1, not from the look-ahead point, so the next step covers that
    // stretch again.
    t = t1;
    distance = *dn;
  }
  return std::nullopt;
}

// Needs t_a < t_b and distances of opposite sign. Each round keeps the half whose ends still
// differ in sign, which takes only d_a, so d_b is not updated. The sample closest to zero is
// returned even if none came within the surface tolerance.
std::optional<std::pair<float, float>> bisect_bracket(const SdfOctreeField& field, const Ray& ray, float t_a,
                                                      float d_a, float t_b, float d_b) {
  std::pair<float, float> best = std::abs(d_a) <= std::abs(d_b) ? std::pair{t_a, d_a} : std::pair{t_b, d_b};
  for (int i = 0; i < kMaxBisections && t_b - t_a > kBisectionWidth; ++i) {
    const float t_m = t_a + (t_b - t_a) * 0.5f;
    const auto d_m = distance_at(field, ray, t_m);
    if (!d_m) return std::nullopt;
    if (std::abs(*d_m) <= kSurfaceEpsilon) return std::pair{t_m, *d_m};
    if (signs_differ(*d_m, d_a)) {
      t_b = t_m;
    } else {
      t_a = t_m;
      d_a = *d_m;
    }
    if (std::abs(*d_m) < std::abs(best.second)) best = {t_m, *d_m};
  }
  return best;
}

// Turns a parameter on the surface into a hit with a unit normal. If the field gives no usable
// gradient there, the ray counts as a miss.
std::optional<RayHit> finish_raycast(const SdfOctreeField& field, const Ray& ray, float t) {
  const auto sample = field.sample(ray.origin + t * ray.direction);
  if (!sample) return std::nullopt;
  const float squared = sample->gradient.squaredNorm();
  if (squared <= kTinySquared) return std::nullopt;
  return RayHit{t, sample->gradient / std::sqrt(squared)};
}

}  // namespace phys_collision::shapes::sdf
