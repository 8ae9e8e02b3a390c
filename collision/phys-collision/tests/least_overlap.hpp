#pragma once

// Posed shapes for checking contacts of pairs whose normal is searched rather than
// computed: signed distance of world points and support heights of world
// directions,
//
//   h_S(m) = max over the points x of S of m·x
//   overlap(n) = h_A(−n) + h_B(n)          (n from B towards A)
//
// overlap(n) is the depth a contact with normal n reports at the deepest point; its
// least value over all unit directions is the penetration depth (negative: the
// separation).

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "analytic_sdf.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "phys_collision/shapes/triangle.hpp"

namespace least_overlap {

using Vec3 = Eigen::Vector3d;

/// A shape placed in the world.
struct Posed {
  /// Signed distance of a world point (negative inside; a triangle's is unsigned).
  std::function<double(const Vec3&)> distance;
  /// h(m) for a unit world direction m.
  std::function<double(const Vec3&)> support;
};

/// A primitive at `pose`.
inline Posed posed(const phys_collision::shapes::shape::Shape& shape, const narrow_phase_fixtures::Pose& pose) {
  using namespace phys_collision::shapes::shape;
  const Eigen::Quaterniond q = pose.orientation.cast<double>().normalized();
  const Vec3 position = pose.position.cast<double>();
  const auto height = [shape](const Vec3& local) -> double {
    if (const auto* s = shape.get<Sphere>()) return s->radius;
    if (const auto* c = shape.get<Cuboid>()) return c->half_extents.cast<double>().dot(local.cwiseAbs());
    if (const auto* c = shape.get<Capsule>()) return c->half_height * std::abs(local.y()) + c->radius;
    if (const auto* c = shape.get<Cylinder>()) {
      return c->half_height * std::abs(local.y()) + c->radius * std::hypot(local.x(), local.z());
    }
    if (const auto* e = shape.get<Ellipsoid>()) return e->semi_axes.cast<double>().cwiseProduct(local).norm();
    ADD_FAILURE() << "no support height for shape kind " << static_cast<int>(shape.kind());
    return std::numeric_limits<double>::quiet_NaN();
  };
  return {[shape, pose](const Vec3& p) { return analytic_sdf::signed_distance(shape, pose, p); },
          [height, q, position](const Vec3& m) { return position.dot(m) + height(q.conjugate() * m); }};
}

/// Distance from p to the triangle a, b, c (closest point by the Voronoi regions of
/// its vertices, edges and face).
inline double triangle_distance(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return (p - a).norm();
  const Vec3 bp = p - b;
  const double d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return (p - b).norm();
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return (p - (a + ab * (d1 / (d1 - d3)))).norm();
  const Vec3 cp = p - c;
  const double d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return (p - c).norm();
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return (p - (a + ac * (d2 / (d2 - d6)))).norm();
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).norm();
  }
  const double denominator = 1.0 / (va + vb + vc);
  return (p - (a + ab * (vb * denominator) + ac * (vc * denominator))).norm();
}

/// A triangle given in the frame `pose` places.
inline Posed posed(const phys_collision::shapes::triangle::Triangle& t, const narrow_phase_fixtures::Pose& pose) {
  const Eigen::Quaterniond q = pose.orientation.cast<double>().normalized();
  const Vec3 a = pose.position.cast<double>() + q * t.a.cast<double>();
  const Vec3 b = pose.position.cast<double>() + q * t.b.cast<double>();
  const Vec3 c = pose.position.cast<double>() + q * t.c.cast<double>();
  return {[a, b, c](const Vec3& p) { return triangle_distance(a, b, c, p); },
          [a, b, c](const Vec3& m) { return std::max({a.dot(m), b.dot(m), c.dot(m)}); }};
}

inline double overlap(const Posed& a, const Posed& b, const Vec3& n) { return a.support(-n) + b.support(n); }

/// The least overlap: the best of 20000 quasi-uniform (Fibonacci) directions, refined
/// by a pattern search over the directions around it (steps halved from 0.02 rad down
/// to 1e-9 rad), which also follows the kinks of polyhedral and cylindrical shapes.
inline double least(const Posed& a, const Posed& b) {
  constexpr int COUNT = 20000;
  const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
  double best = std::numeric_limits<double>::infinity();
  Vec3 direction = Vec3::UnitY();
  for (int i = 0; i < COUNT; ++i) {
    const double y = 1.0 - 2.0 * (i + 0.5) / COUNT;
    const double r = std::sqrt(1.0 - y * y);
    const Vec3 m(r * std::cos(golden * i), y, r * std::sin(golden * i));
    const double o = overlap(a, b, m);
    if (o < best) {
      best = o;
      direction = m;
    }
  }
  for (double step = 0.02; step > 1e-9;) {
    const Vec3 t1 = direction.unitOrthogonal();
    const Vec3 t2 = direction.cross(t1);
    bool improved = false;
    const Vec3 moves[] = {t1, -t1, t2, -t2, t1 + t2, t1 - t2, -t1 + t2, -t1 - t2};
    for (const Vec3& move : moves) {
      const Vec3 m = (direction + step * move).normalized();
      const double o = overlap(a, b, m);
      if (o < best) {
        best = o;
        direction = m;
        improved = true;
      }
    }
    if (!improved) step *= 0.5;
  }
  return best;
}

/// How closely the relations of `searched_contacts_hold` must hold: the witness of a
/// searched normal is a blend of support points, less exact than the depth.
struct Tolerance {
  double surface = 1e-3;
  double depth = 1e-4;
};

/// A manifold of A (placed at the origin of the contact offsets by `origin_a`) against
/// B whose normal was searched: without contacts the shapes are apart by more than the
/// margin; otherwise the normal is unit and the direction of least overlap, the
/// overlap along it is the deepest contact's depth, and every contact p lies on A's
/// surface with p + depth·normal on B's.
inline testing::AssertionResult searched_contacts_hold(
    const Posed& a, const Eigen::Vector3f& origin_a, const Posed& b,
    const phys_collision::convex_contact_manifold::ConvexContactManifold& m, float margin,
    const Tolerance& tolerance = {}) {
  std::ostringstream failures;
  const double least_overlap = least(a, b);
  if (m.count == 0) {
    if (!(least_overlap < -margin + tolerance.depth)) failures << "no contact, but least overlap " << least_overlap << "\n";
  } else {
    const Vec3 n = m.normal.cast<double>();
    if (!(std::abs(n.norm() - 1.0) <= 1e-5)) failures << "|normal| = " << n.norm() << "\n";
    double deepest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m.count; ++i) {
      const auto& contact = m.contacts[i];
      deepest = std::max(deepest, static_cast<double>(contact.depth));
      const Vec3 p = origin_a.cast<double>() + contact.offset.cast<double>();
      const double on_a = a.distance(p);
      const double on_b = b.distance(p + contact.depth * n);
      if (!(std::abs(on_a) <= tolerance.surface)) failures << "contact " << i << ": distance to A " << on_a << "\n";
      if (!(std::abs(on_b) <= tolerance.surface)) failures << "contact " << i << ": witness distance to B " << on_b << "\n";
      if (!(contact.depth >= -margin)) failures << "contact " << i << ": depth " << contact.depth << "\n";
    }
    const double along = overlap(a, b, n.normalized());
    if (!(std::abs(along - deepest) <= tolerance.depth)) {
      failures << "overlap along the normal " << along << ", deepest contact " << deepest << "\n";
    }
    if (!(least_overlap >= deepest - tolerance.depth)) {
      failures << "least overlap " << least_overlap << " below the deepest contact " << deepest << "\n";
    }
  }
  const std::string text = failures.str();
  if (text.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "normal (" << m.normal.transpose() << ")\n" << text;
}

/// Random orientations for both shapes of `item` and B placed along a random direction
/// u at `nearest` to `farthest` times the touching distance h_A(u) + h_B(−u) (shallow
/// overlaps and small gaps); `posed_a`, `posed_b` give the shapes of an item.
template <class Item, class PosedA, class PosedB>
void place_near_touching(Item& item, pair_test_runner::RandomPoses& random, PosedA posed_a, PosedB posed_b,
                         float nearest = 0.8f, float farthest = 1.1f) {
  item.orientation_a = random.orientation();
  item.orientation_b = random.orientation();
  item.offset_b = Eigen::Vector3f::Zero();
  const Eigen::Vector3f u = random.orientation() * Eigen::Vector3f::UnitX();
  const double touching = posed_a(item).support(u.cast<double>()) + posed_b(item).support(-u.cast<double>());
  item.offset_b = u * static_cast<float>(touching) * random.uniform(nearest, farthest);
}

}  // namespace least_overlap
