#pragma once

#include <Eigen/Core>

namespace velkora_math {

/// A symmetric 3×3 matrix kept as its six independent entries in the order
/// xx, xy, xz, yy, yz, zz (row 0, columns 0..2; row 1, columns 1..2; row 2, column 2).
/// The default value is the zero matrix.
struct SymmetricMat3 {
  float xx = 0.0f;
  float xy = 0.0f;
  float xz = 0.0f;
  float yy = 0.0f;
  float yz = 0.0f;
  float zz = 0.0f;

  /// The upper triangle of m; the lower triangle is not read.
  static SymmetricMat3 from_matrix(const Eigen::Matrix3f& m) {
    return {m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2)};
  }

  /// The full matrix, each off-diagonal entry in both of its places.
  Eigen::Matrix3f to_matrix() const {
    Eigen::Matrix3f m;
    m << xx, xy, xz,
         xy, yy, yz,
         xz, yz, zz;
    return m;
  }

  SymmetricMat3& operator+=(const SymmetricMat3& o) {
    xx += o.xx;
    xy += o.xy;
    xz += o.xz;
    yy += o.yy;
    yz += o.yz;
    zz += o.zz;
    return *this;
  }

  friend bool operator==(const SymmetricMat3&, const SymmetricMat3&) = default;
};

}  // namespace velkora_math
