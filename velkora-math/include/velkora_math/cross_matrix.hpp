#pragma once

#include <Eigen/Core>

namespace velkora_math {

/// [a]×, the cross-product matrix of a: [a]× b = a × b.
///   [  0  −a_z  a_y ]
///   [ a_z   0  −a_x ]
///   [−a_y  a_x   0  ]
inline Eigen::Matrix3f cross_matrix(const Eigen::Vector3f& a) {
  Eigen::Matrix3f m;
  m << 0.0f, -a.z(), a.y(),
       a.z(), 0.0f, -a.x(),
       -a.y(), a.x(), 0.0f;
  return m;
}

}  // namespace velkora_math
