#pragma once

// Closed-form signed distances of the primitive shapes, written independently of the
// library, and a check that a pair's contacts lie where the contact convention puts
// them: for a contact of depth d, offset o and normal n (from B towards A) of A at
// pose P_A and B at pose P_B, the point p = P_A.position + o
//   • lies on A's surface:                 sd_A(p) ≈ 0,
//   • lies d inside B:                     sd_B(p) ≈ −d,
//   • reaches B's surface along n:         sd_B(p + d·n) ≈ 0.
// (Capsule testers put p at an axis point moved by the radius r against n, inside the
// capsule where n is not perpendicular to the axis: for them the first relation is
// sd_A(p + r·n) ≈ −r, see Tolerance::a_inset.)
// Distances are evaluated in double precision; negative inside.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"
#include "phys_collision/shapes/shape.hpp"

namespace analytic_sdf {

using Vec3 = Eigen::Vector3d;

/// |p| − r
inline double sphere(double radius, const Vec3& p) { return p.norm() - radius; }

/// q = |p| − h; |max(q, 0)| + min(max(q.x, q.y, q.z), 0)
inline double box(const Vec3& half_extents, const Vec3& p) {
  const Vec3 q = p.cwiseAbs() - half_extents;
  return q.cwiseMax(0.0).norm() + std::min(q.maxCoeff(), 0.0);
}

/// Distance to the segment (0, ±h, 0) minus the radius.
inline double capsule(double half_height, double radius, const Vec3& p) {
  const Vec3 closest(0.0, std::clamp(p.y(), -half_height, half_height), 0.0);
  return (p - closest).norm() - radius;
}

/// Solid |y| ≤ h, x² + z² ≤ r²: with d = (√(x² + z²) − r, |y| − h),
/// |max(d, 0)| + min(max(d.x, d.y), 0).
inline double cylinder(double half_height, double radius, const Vec3& p) {
  const Eigen::Vector2d d(std::hypot(p.x(), p.z()) - radius, std::abs(p.y()) - half_height);
  return d.cwiseMax(0.0).norm() + std::min(d.maxCoeff(), 0.0);
}

/// Height above the plane y = 0 (solid below).
inline double plane(const Vec3& p) { return p.y(); }

/// The ellipsoid Σ (x_i/a_i)² ≤ 1. The closest surface point is x_i = a_i²·p_i/(t + a_i²)
/// for the root t > −min a_i² of f(t) = Σ (a_i·p_i/(t + a_i²))² − 1, which decreases
/// there; the root is bracketed and bisected. Where the bracket has no root (an
/// interior point on the plane of the shortest axis) the first-order estimate
/// k0·(k0 − 1)/k1, k0 = |p/a|, k1 = |p/a²|, is used instead.
inline double ellipsoid(const Vec3& semi_axes, const Vec3& p) {
  const Vec3 a2 = semi_axes.cwiseProduct(semi_axes);
  const auto f = [&](double t) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double v = semi_axes[i] * p[i] / (t + a2[i]);
      sum += v * v;
    }
    return sum - 1.0;
  };
  const double k0 = p.cwiseQuotient(semi_axes).norm();
  const double k1 = p.cwiseQuotient(a2).norm();
  if (k1 == 0.0) return -semi_axes.minCoeff();  // the centre
  const double approximate = k0 * (k0 - 1.0) / k1;
  double low = -a2.minCoeff();
  double high = std::max(0.0, p.norm() * semi_axes.maxCoeff());
  if (!(f(high) <= 0.0)) return approximate;
  // Step off the pole at −min a² until f is positive, or give up.
  double probe = low + 1e-12 * (1.0 + a2.minCoeff());
  if (!(f(probe) > 0.0)) return approximate;
  low = probe;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const double mid = 0.5 * (low + high);
    (f(mid) > 0.0 ? low : high) = mid;
  }
  const double t = 0.5 * (low + high);
  Vec3 closest;
  for (int i = 0; i < 3; ++i) closest[i] = a2[i] * p[i] / (t + a2[i]);
  const double distance = (p - closest).norm();
  return k0 < 1.0 ? -distance : distance;
}

/// Signed distance of a point in the shape's local frame. Only the primitive kinds
/// have one here; any other kind fails the calling test and gives NaN.
inline double local_signed_distance(const phys_collision::shapes::shape::Shape& shape, const Vec3& p) {
  using namespace phys_collision::shapes::shape;
  if (const auto* s = shape.get<Sphere>()) return sphere(s->radius, p);
  if (const auto* c = shape.get<Cuboid>()) return box(c->half_extents.cast<double>(), p);
  if (const auto* c = shape.get<Capsule>()) return capsule(c->half_height, c->radius, p);
  if (const auto* c = shape.get<Cylinder>()) return cylinder(c->half_height, c->radius, p);
  if (const auto* e = shape.get<Ellipsoid>()) return ellipsoid(e->semi_axes.cast<double>(), p);
  if (shape.get<InfinitePlane>() != nullptr) return plane(p);
  ADD_FAILURE() << "no analytic signed distance for shape kind " << static_cast<int>(shape.kind());
  return std::numeric_limits<double>::quiet_NaN();
}

/// Signed distance of a world point to the shape placed at `pose`.
inline double signed_distance(const phys_collision::shapes::shape::Shape& shape,
                              const narrow_phase_fixtures::Pose& pose, const Vec3& world_point) {
  const Eigen::Quaterniond q = pose.orientation.cast<double>().normalized();
  return local_signed_distance(shape, q.conjugate() * (world_point - pose.position.cast<double>()));
}

/// How closely each relation of the header comment must hold.
struct Tolerance {
  /// |sd_A(p)| and |sd_B(p + d·n)|.
  double surface = 1e-4;
  /// |sd_B(p) + d|, checked when `exact_depth` is set.
  double depth = 1e-4;
  /// sd_B(p) = −d holds where n is B's surface normal at p + d·n (face contacts). Near
  /// B's edges or for oblique normals only |sd_B(p)| ≤ |d| holds (p is d away from a
  /// point of B's surface); clear this to check that instead (within `surface`). The
  /// depth is then pinned by sd_B(p + d·n) ≈ 0 alone.
  bool exact_depth = true;
  /// ||n| − 1|.
  double unit_normal = 1e-5;
  /// A's relation is checked at p + a_inset·n: sd_A(p + a_inset·n) ≈ −a_inset. With a
  /// capsule's radius it says that p is an axis point moved by the radius against n.
  double a_inset = 0.0;
};

/// Checks every contact of `manifold` (a pair of A at pose_a and B at pose_b) against
/// the relations of the header comment.
inline testing::AssertionResult contacts_on_surfaces(
    const phys_collision::shapes::shape::Shape& a, const narrow_phase_fixtures::Pose& pose_a,
    const phys_collision::shapes::shape::Shape& b, const narrow_phase_fixtures::Pose& pose_b,
    const phys_collision::convex_contact_manifold::ConvexContactManifold& manifold,
    const Tolerance& tolerance = {}) {
  std::ostringstream failures;
  const Vec3 n = manifold.normal.cast<double>();
  if (!(std::abs(n.norm() - 1.0) <= tolerance.unit_normal)) failures << "normal is not unit: |n| = " << n.norm() << "\n";
  for (std::size_t i = 0; i < manifold.count; ++i) {
    const auto& contact = manifold.contacts[i];
    const double depth = contact.depth;
    const Vec3 p = pose_a.position.cast<double>() + contact.offset.cast<double>();
    const double on_a = signed_distance(a, pose_a, p + tolerance.a_inset * n) + tolerance.a_inset;
    const double in_b = signed_distance(b, pose_b, p);
    const double along_n = signed_distance(b, pose_b, p + depth * n);
    if (!(std::abs(on_a) <= tolerance.surface)) {
      failures << "contact " << i << ": sd_A(p + a_inset·n) + a_inset = " << on_a << "\n";
    }
    const bool depth_holds =
        tolerance.exact_depth
            ? std::abs(in_b + depth) <= tolerance.depth
            : std::abs(in_b) <= std::abs(depth) + tolerance.surface;
    if (!depth_holds) failures << "contact " << i << ": sd_B(p) = " << in_b << ", depth = " << depth << "\n";
    if (!(std::abs(along_n) <= tolerance.surface)) {
      failures << "contact " << i << ": sd_B(p + depth·n) = " << along_n << "\n";
    }
  }
  const std::string text = failures.str();
  if (text.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "normal (" << manifold.normal.transpose() << ")\n" << text;
}

}  // namespace analytic_sdf
