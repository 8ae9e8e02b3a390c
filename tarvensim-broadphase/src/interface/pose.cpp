#include <cmath>

#include "tarvensim_broadphase/interface/pose.hpp"

namespace tarvensim_broadphase::interface {

Eigen::Quaternionf rotation_to_quaternion(const Eigen::Matrix3f& m) {
  const float t = m(0, 0) + m(1, 1) + m(2, 2);
  if (t > 0.0f) {
    const float s = 2.0f * std::sqrt(t + 1.0f);
    return Eigen::Quaternionf(s / 4.0f, (m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s);
  }
  if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
    return Eigen::Quaternionf((m(2, 1) - m(1, 2)) / s, s / 4.0f, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s);
  }
  if (m(1, 1) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
    return Eigen::Quaternionf((m(0, 2) - m(2, 0)) / s, (m(0, 1) + m(1, 0)) / s, s / 4.0f, (m(1, 2) + m(2, 1)) / s);
  }
  const float s = 2.0f * std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
  return Eigen::Quaternionf((m(1, 0) - m(0, 1)) / s, (m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, s / 4.0f);
}

}  // namespace tarvensim_broadphase::interface
