#pragma once

// A table of ray casts against one shape: each case's ray, whether a start inside the
// shape is discarded, the maximum distance, and the expected hit (distance and outward
// normal) or none.

#include <initializer_list>
#include <optional>
#include <string>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "phys_collision/raycast/ray.hpp"

namespace ray_cases {

struct RayCase {
  std::string name;
  phys_collision::raycast::Ray ray;
  bool discard_inside;
  float max_distance;
  std::optional<float> distance;
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
};

/// How closely a hit must match: absolute on the distance, `isApprox` on the normal.
struct Tolerance {
  float distance;
  float normal;
};

/// Casts every case with `shape.raycast(ray, discard_inside, max_distance)`.
template <class Shape>
void check_rays(const Shape& shape, std::initializer_list<RayCase> cases, Tolerance tolerance) {
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = shape.raycast(c.ray, c.discard_inside, c.max_distance);
    ASSERT_EQ(hit.has_value(), c.distance.has_value());
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, *c.distance, tolerance.distance);
    EXPECT_TRUE(hit->normal.isApprox(c.normal, tolerance.normal)) << hit->normal.transpose();
  }
}

}  // namespace ray_cases
