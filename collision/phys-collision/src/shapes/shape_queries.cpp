/*
 * Answers bounding box, volume, signed distance, containment and ray queries about one shape in
 * its own frame, where the primitives are centred on the origin with the y axis as their axis.
 * Queries go through `dispatch`, which sends hulls, SDFs and height fields to a set found in the
 * container and hands the other kinds to closed-form code here. Containment of a primitive is
 * decided from its signed distance, so those two answers agree. No state is kept between calls.
 */
#include "phys_collision/shapes/shape_queries.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "phys_collision/raycast/primitive_raycast.hpp"
#include "shapes/ellipsoid_distance.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/overloaded.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::shapes::shape {
namespace {

using Eigen::Vector3f;
using phys_geom::aabb3::Aabb3;
using tarven_utils::fmax;
using tarven_utils::fmin;

constexpr float PI = std::numbers::pi_v<float>;
constexpr float FOUR_THIRDS_PI = 4.0f / 3.0f * PI;
constexpr float MAX_FLOAT = std::numeric_limits<float>::max();

using tarven_utils::Overloaded;

const container::ShapeSetTrait& required_set(const container::ShapeContainer& container, std::uint64_t key,
                                             const char* missing) {
  const container::ShapeSetTrait* set = container.get(key);
  // The dereference that follows relies on `fault` not returning.
  if (set == nullptr) tarven_utils::fault(missing);
  return *set;
}

/// Calls `on_set(set, id)` for the complex kinds (their element's set and id) and
/// `on_primitive(payload)` for the others.
template <class OnSet, class OnPrimitive>
auto dispatch(const Shape& shape, const container::ShapeContainer& container, OnSet on_set, OnPrimitive on_primitive) {
  // `std::visit` needs one return type from all the branches, so both callables must agree on it
  // for every kind. A kind without a branch of its own falls through to `on_primitive`; an
  // `Overloaded` set lacking a case for it then fails to compile.
  return std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, ConvexHull>) {
          return on_set(required_set(container, container::CONVEX_HULL_SET_KEY, "shape set not found"), kind.shape_id);
        } else if constexpr (std::is_same_v<Kind, Sdf>) {
          return on_set(required_set(container, container::SDF_SET_KEY, "shape set not found"), kind.shape_id);
        } else if constexpr (std::is_same_v<Kind, HeightField>) {
          // The key comes from the shape itself, so two height fields may live in different sets,
          // unlike hulls and SDFs, which share one fixed key each.
          return on_set(required_set(container, kind.plugin_id, "plugin not found"), kind.shape_id);
        } else {
          return on_primitive(kind);
        }
      },
      shape.payload);
}

Aabb3 symmetric_box(const Vector3f& half) { return {-half, half}; }

/// Box distance: |max(q, 0)| + min(max(qx, qy, qz), 0) with q = |p| − e.
float box_distance(const Vector3f& half, const Vector3f& p) {
  const Vector3f q = p.cwiseAbs() - half;
  // At most one of the two terms is non-zero. With half extents 1, p = (2, 0, 0) gives q = (1, −1,
  // −1) and 1 + 0 = 1; p = (0.5, 0, 0) gives q = (−0.5, −1, −1) and 0 − 0.5 = −0.5.
  const Vector3f outside(fmax(q.x(), 0.0f), fmax(q.y(), 0.0f), fmax(q.z(), 0.0f));
  return detail::length3(outside) + fmin(fmax(fmax(q.x(), q.y()), q.z()), 0.0f);
}

/// The same in the (radial, axial) plane of a y-axis cylinder.
float cylinder_distance(const Cylinder& c, const Vector3f& p) {
  const float radial = std::sqrt(p.x() * p.x() + p.z() * p.z()) - c.radius;
  const float axial = std::fabs(p.y()) - c.half_height;
  const float ox = fmax(radial, 0.0f);
  const float oy = fmax(axial, 0.0f);
  // Beyond both the side and the cap the nearest point is on the rim: radius 1, half height 2 and
  // p = (4, 6, 0) give radial 3, axial 4 and distance 5.
  return std::sqrt(ox * ox + oy * oy) + fmin(fmax(radial, axial), 0.0f);
}

/// Distance to the core segment y ∈ [−h, h], minus the radius.
float capsule_distance(const Capsule& c, const Vector3f& p) {
  // Clamping yields the nearest core point, so the caps need no separate case: with half height 1
  // and radius 0.5, p = (0, 3, 0) clamps to y = 1 and gives 2 − 0.5 = 1.5.
  const float y = fmin(fmax(p.y(), -c.half_height), c.half_height);
  return detail::length3(p - Vector3f(0.0f, y, 0.0f)) - c.radius;
}

}  // namespace

// A capsule's half height leaves out its caps, hence the added radius in y; a cylinder's is the
// full half extent. The plane is solid below y = 0, so its box is cut off there, matching the sign
// of its distance.
Aabb3 compute_aabb(const Shape& shape, const container::ShapeContainer& container) {
  return dispatch(
      shape, container, [](const container::ShapeSetTrait& set, ShapeId id) { return set.compute_aabb(id); },
      Overloaded{
          [](const Cuboid& c) { return symmetric_box(c.half_extents); },
          [](const Sphere& s) { return symmetric_box(Vector3f::Constant(s.radius)); },
          [](const Capsule& c) { return symmetric_box(Vector3f(c.radius, c.half_height + c.radius, c.radius)); },
          [](const Cylinder& c) { return symmetric_box(Vector3f(c.radius, c.half_height, c.radius)); },
          [](const Ellipsoid& e) { return symmetric_box(e.semi_axes); },
          [](const InfinitePlane&) { return Aabb3{Vector3f::Constant(-MAX_FLOAT), Vector3f(MAX_FLOAT, 0.0f, MAX_FLOAT)}; },
      });
}

float compute_volume(const Shape& shape, const container::ShapeContainer& container) {
  return dispatch(
      shape, container, [](const container::ShapeSetTrait& set, ShapeId id) { return set.compute_volume(id); },
      Overloaded{
          [](const Cuboid& c) { return 8.0f * c.half_extents.x() * c.half_extents.y() * c.half_extents.z(); },
          [](const Sphere& s) { return FOUR_THIRDS_PI * s.radius * s.radius * s.radius; },
          [](const Capsule& c) {
            const float r = c.radius;
            // The straight part plus two half-balls: r = 1 and half height 1 give 2π + 4π/3 ≈
            // 10.47.
            return PI * r * r * (2.0f * c.half_height) + FOUR_THIRDS_PI * r * r * r;
          },
          [](const Cylinder& c) { return PI * c.radius * c.radius * (2.0f * c.half_height); },
          [](const Ellipsoid& e) { return FOUR_THIRDS_PI * e.semi_axes.x() * e.semi_axes.y() * e.semi_axes.z(); },
          [](const InfinitePlane&) { return std::numeric_limits<float>::infinity(); },
      });
}

// Negative inside. Only a set can answer with an empty optional; the primitives always give a
// value, and their explicit `Result` makes the return types match the set's.
std::optional<float> signed_distance_to_point(const Shape& shape, const container::ShapeContainer& container,
                                              const Vector3f& point) {
  using Result = std::optional<float>;
  return dispatch(
      shape, container,
      [&](const container::ShapeSetTrait& set, ShapeId id) { return set.signed_distance_to_point(id, point); },
      Overloaded{
          [&](const Cuboid& c) -> Result { return box_distance(c.half_extents, point); },
          [&](const Sphere& s) -> Result { return detail::length3(point) - s.radius; },
          [&](const Capsule& c) -> Result { return capsule_distance(c, point); },
          [&](const Cylinder& c) -> Result { return cylinder_distance(c, point); },
          [&](const Ellipsoid& e) -> Result { return ellipsoid_signed_distance(e.semi_axes, point); },
          [&](const InfinitePlane&) -> Result { return point.y(); },
      });
}

std::optional<PointContainment> contains_point_with_threshold(const Shape& shape,
                                                             const container::ShapeContainer& container,
                                                             const Vector3f& point, float threshold) {
  using Result = std::optional<PointContainment>;
  return dispatch(
      shape, container,
      [&](const container::ShapeSetTrait& set, ShapeId id) {
        return set.contains_point_with_threshold(id, point, threshold);
      },
      [&](const auto&) -> Result {
        // Dereferenced unchecked: this branch runs for primitives only, and they always yield a
        // distance.
        const float s = *signed_distance_to_point(shape, container, point);
        if (s >= threshold) return PointContainment::Outside;
        // Both ends of the band are exclusive. With threshold 0.01, s = 0.01 is Outside, 0.005 is
        // OnBoundary and −0.01 is Inside. With threshold 0 nothing is OnBoundary, and a point
        // exactly on the surface counts as Outside.
        if (std::fabs(s) < threshold) return PointContainment::OnBoundary;
        return PointContainment::Inside;
      });
}

std::optional<raycast::RayHit> raycast(const Shape& shape, const container::ShapeContainer& container,
                                       const raycast::Ray& ray, bool discard_inside, float max_distance) {
  // The two callees take `discard_inside` and `max_distance` in opposite orders. Since bool and
  // float convert to each other implicitly, swapped arguments would still compile.
  return dispatch(
      shape, container,
      [&](const container::ShapeSetTrait& set, ShapeId id) { return set.raycast(id, ray, discard_inside, max_distance); },
      [&](const auto& kind) { return raycast::raycast(kind, ray, max_distance, discard_inside); });
}

}  // namespace phys_collision::shapes::shape
