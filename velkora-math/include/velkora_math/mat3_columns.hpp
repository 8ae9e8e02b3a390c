#pragma once

// A 3×3 float matrix held as three 4-float columns (the fourth row is padding), so that
// products and sums run on 4-float packets instead of chains of scalar operations.
//
// Products sum in the order Eigen uses for fixed-size 3×3 products, the first term plus the
// sum of the other two:
//   (P·Q)(i, j) = P(i, 0)·Q(0, j) + (P(i, 1)·Q(1, j) + P(i, 2)·Q(2, j)),
// and likewise P·v. Each packet lane performs exactly the scalar operations of its entry, so
// every result equals the same expression on Eigen::Matrix3f bit for bit (the build does not
// contract products into fused multiply-adds). The products always inline: a call would pass
// each 48-byte operand and result through memory.

#include <Eigen/Core>

#include "velkora_math/symmetric_mat3.hpp"

namespace velkora_math {

struct Mat3Columns {
  Eigen::Vector4f col[3];

  static Mat3Columns of(const Eigen::Matrix3f& m) {
    return {{{m(0, 0), m(1, 0), m(2, 0), 0.0f}, {m(0, 1), m(1, 1), m(2, 1), 0.0f}, {m(0, 2), m(1, 2), m(2, 2), 0.0f}}};
  }

  /// mᵀ: column j holds row j of m.
  static Mat3Columns transpose_of(const Eigen::Matrix3f& m) {
    return {{{m(0, 0), m(0, 1), m(0, 2), 0.0f}, {m(1, 0), m(1, 1), m(1, 2), 0.0f}, {m(2, 0), m(2, 1), m(2, 2), 0.0f}}};
  }

  static Mat3Columns of(const SymmetricMat3& s) {
    return {{{s.xx, s.xy, s.xz, 0.0f}, {s.xy, s.yy, s.yz, 0.0f}, {s.xz, s.yz, s.zz, 0.0f}}};
  }

  Eigen::Matrix3f to_matrix() const {
    Eigen::Matrix3f m;
    for (int j = 0; j < 3; ++j) m.col(j) = col[j].head<3>();
    return m;
  }

  /// The upper triangle (the lower one is not read).
  SymmetricMat3 upper() const { return {col[0][0], col[1][0], col[2][0], col[1][1], col[2][1], col[2][2]}; }

  Mat3Columns transpose() const { return transpose_of(to_matrix()); }

  /// P·v for v = (v₀, v₁, v₂, ·): P.col(0)·v₀ + (P.col(1)·v₁ + P.col(2)·v₂).
  [[gnu::always_inline]] Eigen::Vector4f operator*(const Eigen::Vector4f& v) const { return col[0] * v[0] + (col[1] * v[1] + col[2] * v[2]); }

  [[gnu::always_inline]] friend Mat3Columns operator*(const Mat3Columns& p, const Mat3Columns& q) {
    return {{p * q.col[0], p * q.col[1], p * q.col[2]}};
  }
  friend Mat3Columns operator+(const Mat3Columns& p, const Mat3Columns& q) {
    return {{p.col[0] + q.col[0], p.col[1] + q.col[1], p.col[2] + q.col[2]}};
  }
  friend Mat3Columns operator-(const Mat3Columns& p) { return {{-p.col[0], -p.col[1], -p.col[2]}}; }
};

}  // namespace velkora_math
