#include <cmath>

#include "tarvensim_broadphase/interface/pose.hpp"
#include "tarvensim_hl/model/quotient_quaternion.hpp"

namespace tarvensim_broadphase::interface {

using tarvensim_hl::model::quotient_quaternion;

namespace {

// The branch picks the formula, hence the bits; within one, s/4 (exact either way) shares
// the division by s of the other three coefficients. `m` is a matrix or a transposed view
// of one, read entry by entry.
template <class Matrix>
Eigen::Quaternionf quaternion_of(const Matrix& m) {
  const float t = m(0, 0) + m(1, 1) + m(2, 2);
  if (t > 0.0f) {
    const float s = 2.0f * std::sqrt(t + 1.0f);
    return quotient_quaternion(_mm_setr_ps(m(2, 1) - m(1, 2), m(0, 2) - m(2, 0), m(1, 0) - m(0, 1), s),
                               _mm_setr_ps(s, s, s, 4.0f));
  }
  if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
    return quotient_quaternion(_mm_setr_ps(s, m(0, 1) + m(1, 0), m(0, 2) + m(2, 0), m(2, 1) - m(1, 2)),
                               _mm_setr_ps(4.0f, s, s, s));
  }
  if (m(1, 1) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
    return quotient_quaternion(_mm_setr_ps(m(0, 1) + m(1, 0), s, m(1, 2) + m(2, 1), m(0, 2) - m(2, 0)),
                               _mm_setr_ps(s, 4.0f, s, s));
  }
  const float s = 2.0f * std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
  return quotient_quaternion(_mm_setr_ps(m(0, 2) + m(2, 0), m(1, 2) + m(2, 1), s, m(1, 0) - m(0, 1)),
                             _mm_setr_ps(s, s, 4.0f, s));
}

}  // namespace

Eigen::Quaternionf rotation_to_quaternion(const Eigen::Matrix3f& m) { return quaternion_of(m); }

Eigen::Quaternionf transposed_rotation_to_quaternion(const Eigen::Matrix3f& e) { return quaternion_of(e.transpose()); }

}  // namespace tarvensim_broadphase::interface
