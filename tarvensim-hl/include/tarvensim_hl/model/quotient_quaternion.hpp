#pragma once

// The last step of a rotation-to-quaternion conversion, shared by the model's and the
// broad phase's conversions.

#include <Eigen/Geometry>

#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_hl::model {

/// The quaternion with coefficients (x, y, z, w) = numerators / denominators, lane by lane:
/// one packet division, each lane the IEEE quotient a scalar division gives. The packets
/// are built in registers (scalar stores read back as one wide load would stall).
inline Eigen::Quaternionf quotient_quaternion(__m128 numerators, __m128 denominators) {
  Eigen::Quaternionf q;
  _mm_storeu_ps(q.coeffs().data(), _mm_div_ps(numerators, denominators));
  return q;
}

}  // namespace tarvensim_hl::model
