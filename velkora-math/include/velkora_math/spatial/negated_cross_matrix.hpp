#pragma once

#include <Eigen/Core>

#include "velkora_math/mat3_columns.hpp"
#include "velkora_math/packet_lanes.hpp"

namespace velkora_math::spatial {

/// −[a]× by columns, each entry as Eigen negates cross_matrix(a) (the zero diagonal
/// becomes −0): (−0, −a_z, a_y), (a_z, −0, −a_x), (−a_y, a_x, −0).
inline Mat3Columns negated_cross_matrix(const Eigen::Vector4f& a_packet) {
  using namespace packet_lanes;
  const Raw a = first_three(raw(a_packet));
  const Raw n = -a;
  return Mat3Columns::from_raw(pick<7, 6, 1, 3>(a, n), pick<2, 7, 4, 3>(a, n), pick<5, 0, 7, 3>(a, n));
}

}  // namespace velkora_math::spatial
