/*
 * Converts between rotation matrices, quaternions, poses and Plücker transforms. A Plücker
 * transform stores its rotation transposed relative to a pose, so the conversions to poses and
 * points transpose it back, while the translation is used as it stands.
 */
#include "tarvensim_hl/model/transform_ops.hpp"

#include <cmath>

#include "tarvensim_hl/model/quotient_quaternion.hpp"

namespace tarvensim_hl::model {

// The branch picks the formula, hence the bits; within one, S/4 (exact either way) shares
// the division by S of the other three coefficients, each numerator negated before it.
Eigen::Quaternionf quaternion_from_rotation(const Eigen::Matrix3f& r) {
  // Each branch divides by a root that is not near zero for a proper rotation. The identity has
  // trace 3, so s = 4 and w = 4 / 4 = 1.
  const float trace = r(0, 0) + r(1, 1) + r(2, 2);
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    return quotient_quaternion(_mm_setr_ps(r(2, 1) - r(1, 2), r(0, 2) - r(2, 0), r(1, 0) - r(0, 1), s),
                               _mm_setr_ps(s, s, s, 4.0f));
  }
  // A half turn about x, diag(1, -1, -1), has trace -1 and comes here: s = 4 and x = -1. The
  // negated sign is harmless, since q and -q are the same rotation.
  if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2));
    return quotient_quaternion(_mm_setr_ps(-s, -(r(0, 1) + r(1, 0)), -(r(0, 2) + r(2, 0)), -(r(2, 1) - r(1, 2))),
                               _mm_setr_ps(4.0f, s, s, s));
  }
  if (r(1, 1) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2));
    return quotient_quaternion(_mm_setr_ps(-(r(0, 1) + r(1, 0)), -s, -(r(1, 2) + r(2, 1)), -(r(0, 2) - r(2, 0))),
                               _mm_setr_ps(s, 4.0f, s, s));
  }
  const float s = 2.0f * std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1));
  return quotient_quaternion(_mm_setr_ps(-(r(0, 2) + r(2, 0)), -(r(1, 2) + r(2, 1)), -s, -(r(1, 0) - r(0, 1))),
                             _mm_setr_ps(s, s, 4.0f, s));
}

Pose pose_from_transform(const PluckerTransform& transform) {
  return Pose{quaternion_from_rotation(transform.rotation.transpose()), transform.translation};
}

// Expects a unit quaternion: the entries are quadratic in q, so one of length 2 gives a matrix
// scaled by 4.
Eigen::Matrix3f rotation_of(const Eigen::Quaternionf& q) {
  const float x = q.x(), y = q.y(), z = q.z(), w = q.w();
  Eigen::Matrix3f r;
  r << w * w + x * x - y * y - z * z, 2.0f * (x * y - z * w), 2.0f * (x * z + y * w),  //
      2.0f * (x * y + z * w), w * w - x * x + y * y - z * z, 2.0f * (y * z - x * w),   //
      2.0f * (x * z - y * w), 2.0f * (y * z + x * w), w * w - x * x - y * y + z * z;
  return r;
}

PluckerTransform place_in(const PluckerTransform& outer, const std::optional<PluckerTransform>& offset) {
  // The offset goes on the left, the reverse of pose composition, because the stored rotations map
  // from outer to inner frame.
  return offset ? *offset * outer : outer;
}

Eigen::Vector3f apply_to_point(const PluckerTransform& transform, const Eigen::Vector3f& p) {
  // Maps a point from the transform's inner frame to its outer one; the zero point lands on the
  // translation.
  return transform.rotation.transpose() * p + transform.translation;
}

}  // namespace tarvensim_hl::model
