#pragma once

// Exact signed-distance fields of the primitives, so that a primitive can stand in for a
// sampled field. Each answers only inside its domain box (faces included).

#include <Eigen/Core>

#include "phys_collision/shapes/sdf/sdf_sample.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::shapes::sdf {

using phys_geom::aabb3::Aabb3;

/// Box centred at the origin with the given half extents.
struct AnalyticCuboidField final : SdfField {
  Aabb3 domain;
  Eigen::Vector3f half_extents = Eigen::Vector3f::Zero();

  AnalyticCuboidField(const Aabb3& domain, const Eigen::Vector3f& half_extents)
      : domain(domain), half_extents(half_extents) {}
  SdfSampleResult sample(const Eigen::Vector3f& point) const override;
};

/// Sphere of radius r centred at the origin.
struct AnalyticSphereField final : SdfField {
  Aabb3 domain;
  float radius = 0.0f;

  AnalyticSphereField(const Aabb3& domain, float radius) : domain(domain), radius(radius) {}
  SdfSampleResult sample(const Eigen::Vector3f& point) const override;
};

/// Capsule: the segment from (0, −h, 0) to (0, h, 0) swept by a sphere of radius r.
/// A negative or NaN half height faults when sampled.
struct AnalyticCapsuleField final : SdfField {
  Aabb3 domain;
  float half_height = 0.0f;
  float radius = 0.0f;

  AnalyticCapsuleField(const Aabb3& domain, float half_height, float radius)
      : domain(domain), half_height(half_height), radius(radius) {}
  SdfSampleResult sample(const Eigen::Vector3f& point) const override;
};

/// Cylinder of radius r around the y axis, from y = −h to y = h.
struct AnalyticCylinderField final : SdfField {
  Aabb3 domain;
  float half_height = 0.0f;
  float radius = 0.0f;

  AnalyticCylinderField(const Aabb3& domain, float half_height, float radius)
      : domain(domain), half_height(half_height), radius(radius) {}
  SdfSampleResult sample(const Eigen::Vector3f& point) const override;
};

}  // namespace phys_collision::shapes::sdf
