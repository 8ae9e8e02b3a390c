#include "tarvensim_hl/model/transform_ops.hpp"

#include <cmath>

#include <xmmintrin.h>

namespace tarvensim_hl::model {

namespace {

/// The quaternion with coefficients (x, y, z, w) = numerators / denominators, lane by lane:
/// one packet division, each lane the IEEE quotient a scalar division gives. The packets
/// are built in registers (scalar stores read back as one wide load would stall).
Eigen::Quaternionf quotient_quaternion(__m128 numerators, __m128 denominators) {
  Eigen::Quaternionf q;
  _mm_storeu_ps(q.coeffs().data(), _mm_div_ps(numerators, denominators));
  return q;
}

}  // namespace

// The branch picks the formula, hence the bits; within one, S/4 (exact either way) shares
// the division by S of the other three coefficients, each numerator negated before it.
Eigen::Quaternionf quaternion_from_rotation(const Eigen::Matrix3f& r) {
  const float trace = r(0, 0) + r(1, 1) + r(2, 2);
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    return quotient_quaternion(_mm_setr_ps(r(2, 1) - r(1, 2), r(0, 2) - r(2, 0), r(1, 0) - r(0, 1), s),
                               _mm_setr_ps(s, s, s, 4.0f));
  }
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
