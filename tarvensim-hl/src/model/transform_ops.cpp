#include "tarvensim_hl/model/transform_ops.hpp"

#include <cmath>

namespace tarvensim_hl::model {

Eigen::Quaternionf quaternion_from_rotation(const Eigen::Matrix3f& r) {
  const float trace = r(0, 0) + r(1, 1) + r(2, 2);
  float x, y, z, w;
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    w = s / 4.0f;
    x = (r(2, 1) - r(1, 2)) / s;
    y = (r(0, 2) - r(2, 0)) / s;
    z = (r(1, 0) - r(0, 1)) / s;
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2));
    x = -s / 4.0f;
    y = -(r(0, 1) + r(1, 0)) / s;
    z = -(r(0, 2) + r(2, 0)) / s;
    w = -(r(2, 1) - r(1, 2)) / s;
  } else if (r(1, 1) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2));
    x = -(r(0, 1) + r(1, 0)) / s;
    y = -s / 4.0f;
    z = -(r(1, 2) + r(2, 1)) / s;
    w = -(r(0, 2) - r(2, 0)) / s;
  } else {
    const float s = 2.0f * std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1));
    x = -(r(0, 2) + r(2, 0)) / s;
    y = -(r(1, 2) + r(2, 1)) / s;
    z = -s / 4.0f;
    w = -(r(1, 0) - r(0, 1)) / s;
  }
  return Eigen::Quaternionf(w, x, y, z);
}

Pose pose_from_transform(const PluckerTransform& transform) {
  return Pose{quaternion_from_rotation(transform.rotation.transpose()), transform.translation};
}

Eigen::Matrix3f rotation_of(const Eigen::Quaternionf& q) {
  const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
  Eigen::Matrix3f r;
  r << w * w + x * x - y * y - z * z, 2.0f * (x * y - z * w), 2.0f * (x * z + y * w),  //
      2.0f * (x * y + z * w), w * w - x * x + y * y - z * z, 2.0f * (y * z - x * w),   //
      2.0f * (x * z - y * w), 2.0f * (y * z + x * w), w * w - x * x - y * y + z * z;
  return r;
}

PluckerTransform place_in(const PluckerTransform& outer, const std::optional<PluckerTransform>& offset) {
  return offset ? *offset * outer : outer;
}

Eigen::Vector3f apply_to_point(const PluckerTransform& transform, const Eigen::Vector3f& p) {
  return transform.rotation.transpose() * p + transform.translation;
}

}  // namespace tarvensim_hl::model
