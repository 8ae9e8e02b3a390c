#pragma once

// Scalar 3-vector helpers with a fixed evaluation order, so that results do not
// depend on how a vector library groups its sums.

#include <cmath>

#include <Eigen/Core>

namespace phys_collision::detail {

/// (a.x·b.x + a.y·b.y) + a.z·b.z
inline float dot3(const Eigen::Vector3f& a, const Eigen::Vector3f& b) {
  return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

/// (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x)
inline Eigen::Vector3f cross3(const Eigen::Vector3f& a, const Eigen::Vector3f& b) {
  return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}

inline float length3(const Eigen::Vector3f& v) { return std::sqrt(dot3(v, v)); }

/// v / |v|
inline Eigen::Vector3f normalized3(const Eigen::Vector3f& v) { return v / length3(v); }

}  // namespace phys_collision::detail
