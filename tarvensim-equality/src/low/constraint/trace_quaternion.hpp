#pragma once

#include <cmath>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace tarvensim_equality::low::constraint {

/// The unit quaternion of a rotation matrix r by the trace method: from the trace
/// when it is positive, otherwise from the largest diagonal element (r00 when it
/// exceeds both others, else r11 when it exceeds r22, else r22).
inline Eigen::Quaternionf trace_quaternion(const Eigen::Matrix3f& r) {
  const float trace = r(0, 0) + r(1, 1) + r(2, 2);
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    return {0.25f * s, (r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s};
  }
  if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2));
    return {(r(2, 1) - r(1, 2)) / s, 0.25f * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s};
  }
  if (r(1, 1) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2));
    return {(r(0, 2) - r(2, 0)) / s, (r(0, 1) + r(1, 0)) / s, 0.25f * s, (r(1, 2) + r(2, 1)) / s};
  }
  const float s = 2.0f * std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1));
  return {(r(1, 0) - r(0, 1)) / s, (r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25f * s};
}

}  // namespace tarvensim_equality::low::constraint
