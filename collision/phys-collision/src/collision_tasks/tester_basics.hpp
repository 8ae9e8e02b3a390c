#pragma once

#include <cstddef>
#include <limits>

#include <Eigen/Core>

#include "phys_collision/collision_tasks/common.hpp"

/// The constants and small helpers several pair testers share.
namespace phys_collision::collision_tasks::tester_basics {

inline constexpr float EPSILON = std::numeric_limits<float>::epsilon();
inline constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
inline const wide::F32x4 ZERO{};
inline const wide::F32x4 ONE = wide::F32x4::splat(1.0f);

/// v's x, y or z lanes (axis 0, 1 or 2).
inline wide::F32x4 component(const wide::Vec3x4& v, std::size_t axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

/// (a.x·b.y − a.y·b.x)
inline float cross2(const Eigen::Vector2f& a, const Eigen::Vector2f& b) { return a.x() * b.y() - a.y() * b.x(); }

}  // namespace phys_collision::collision_tasks::tester_basics
