#include "velkora_math/double_mat3_entries.hpp"

#include <cmath>
#include <cstring>
#include <random>

#include <Eigen/Core>
#include <gtest/gtest.h>

namespace double_mat3_entries_test {

namespace mat3 = velkora_math::double_mat3_entries;
using Eigen::Matrix3d;
using Matrix6d = Eigen::Matrix<double, 6, 6>;

template <class A, class B>
bool same_bits(const A& a, const B& b) {
  const Matrix3d x = a, y = b;
  return std::memcmp(x.data(), y.data(), sizeof x) == 0;
}

/// Entries of mixed sign and magnitude, so that a different summation order shows in the bits.
Matrix3d random_matrix(std::mt19937& rng) {
  std::uniform_real_distribution<double> value(-2.0, 2.0);
  std::uniform_int_distribution<int> exponent(-6, 6);
  Matrix3d m;
  for (double& x : m.reshaped()) x = std::ldexp(value(rng), exponent(rng));
  return m;
}

Matrix3d cross_matrix(const Eigen::Vector3d& v) {
  Matrix3d m;
  m << 0.0, -v.z(), v.y(),
       v.z(), 0.0, -v.x(),
       -v.y(), v.x(), 0.0;
  return m;
}

TEST(DoubleMat3Entries, ProductsHaveTheBitsOfMatrix3d) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 5000; ++trial) {
    const Matrix3d a = random_matrix(rng), b = random_matrix(rng), c = random_matrix(rng), d = random_matrix(rng);
    const Eigen::Vector3d v = c.col(0);
    const mat3::CrossMatrix cross{v.x(), v.y(), v.z()};
    const double s = d(0, 0);
    ASSERT_TRUE(same_bits(mat3::product(a, b), a * b)) << "trial " << trial;
    ASSERT_TRUE(same_bits(mat3::product(mat3::Negated{a}, cross), -a * cross_matrix(v))) << "trial " << trial;
    ASSERT_TRUE(same_bits(mat3::product(cross, a), cross_matrix(v) * a)) << "trial " << trial;
    Matrix3d sum, transposed, scaled;
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        sum(i, j) = mat3::product(a, b, i, j) + mat3::product(c, d, i, j);
        transposed(i, j) = mat3::transposed_product(a, b, i, j) + mat3::scaled_transposed_product(s, c, d, i, j);
        scaled(i, j) = mat3::scaled_transposed_product(s, a, a, i, j);
      }
    }
    ASSERT_TRUE(same_bits(sum, a * b + c * d)) << "trial " << trial;
    ASSERT_TRUE(same_bits(transposed, a.transpose() * b + s * (c.transpose() * d))) << "trial " << trial;
    // Into a block of a 6 × 6 matrix, with a sum formed first as the right factor.
    Matrix6d blocks = Matrix6d::Zero();
    blocks.topLeftCorner<3, 3>() = a.transpose() * (b * c + d * a) + b.transpose() * (s * c - d);
    blocks.bottomRightCorner<3, 3>() = s * (a.transpose() * a);
    Matrix3d moment, force, top_left;
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        moment(i, j) = mat3::product(b, c, i, j) + mat3::product(d, a, i, j);
        force(i, j) = s * c(i, j) - d(i, j);
      }
    }
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        top_left(i, j) = mat3::transposed_product(a, moment, i, j) + mat3::transposed_product(b, force, i, j);
      }
    }
    ASSERT_TRUE(same_bits(top_left, blocks.topLeftCorner<3, 3>())) << "trial " << trial;
    ASSERT_TRUE(same_bits(scaled, blocks.bottomRightCorner<3, 3>())) << "trial " << trial;
  }
}

}  // namespace double_mat3_entries_test
