/*
 * Checks that Mat3Columns, the packet form of a 3 × 3 float matrix, gives the same bits as Eigen's
 * Matrix3f for products, sums, negation and transposition. Values go in through of or transpose_of
 * and come back through to_matrix, upper or the add functions, so each comparison covers the
 * conversions too. Further tests cover the link with SymmetricMat3, where the upper triangle alone
 * counts.
 */
#include "velkora_math/mat3_columns.hpp"

#include <cstring>
#include <random>

#include <Eigen/Core>
#include <gtest/gtest.h>

namespace {

using velkora_math::Mat3Columns;
using velkora_math::SymmetricMat3;

bool same_bits(const Eigen::Matrix3f& a, const Eigen::Matrix3f& b) { return std::memcmp(a.data(), b.data(), sizeof(float) * 9) == 0; }

/// Entries of mixed sign and magnitude, so that a different summation order shows in the bits.
Eigen::Matrix3f random_matrix(std::mt19937& rng) {
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-6, 6);
  Eigen::Matrix3f m;
  for (float& x : m.reshaped()) x = std::ldexp(value(rng), exponent(rng));
  return m;
}

TEST(Mat3Columns, ProductsAndSumsHaveTheBitsOfMatrix3f) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 2000; ++trial) {
    const Eigen::Matrix3f p = random_matrix(rng), q = random_matrix(rng), r = random_matrix(rng);
    const Mat3Columns cp = Mat3Columns::of(p), cq = Mat3Columns::of(q), cr = Mat3Columns::of(r);
    // Evaluated as (pᵀ·q)·r + q·r. The packet expression below keeps this grouping, because float
    // products grouped as pᵀ·(q·r) may round differently.
    const Eigen::Matrix3f expected = p.transpose() * q * r + q * r;
    ASSERT_TRUE(same_bits((Mat3Columns::transpose_of(p) * cq * cr + cq * cr).to_matrix(), expected)) << "trial " << trial;
    ASSERT_TRUE(same_bits((-cp).transpose().to_matrix(), -p.transpose()));

    const Eigen::Vector3f v = q.col(0);
    const Eigen::Vector3f pv = p * v;
    // The vector is padded with a zero fourth lane, and the comparison covers the first three
    // floats of the result, so the fourth lane is left unchecked.
    const Eigen::Vector4f packed = cp * Eigen::Vector4f(v.x(), v.y(), v.z(), 0.0f);
    ASSERT_EQ(std::memcmp(packed.data(), pv.data(), sizeof(float) * 3), 0) << "trial " << trial;
  }
}

TEST(Mat3Columns, AddToHasTheBitsOfMatrix3fSum) {
  std::mt19937 rng(13);
  for (int trial = 0; trial < 2000; ++trial) {
    const Eigen::Matrix3f m = random_matrix(rng), p = random_matrix(rng);
    Eigen::Matrix3f sum = m;
    Mat3Columns::of(p).add_to(sum);
    ASSERT_TRUE(same_bits(sum, Eigen::Matrix3f(m + p))) << "trial " << trial;
  }
}

TEST(Mat3Columns, SymmetricRoundTrip) {
  const SymmetricMat3 s{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Mat3Columns::of(s).to_matrix(), s.to_matrix());
  EXPECT_EQ(Mat3Columns::of(s).upper(), s);
  Eigen::Matrix3f lower_differs = s.to_matrix();
  // Entry (2, 0) becomes 9 while its mirror (0, 2) stays 3, so upper() must still return {1, 2, 3,
  // 4, 5, 6}.
  lower_differs(2, 0) = 9.0f;
  EXPECT_EQ(Mat3Columns::of(lower_differs).upper(), s);
}

TEST(Mat3Columns, AddUpperToAddsTheUpperTriangleEntryByEntry) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 500; ++trial) {
    const Eigen::Matrix3f m = random_matrix(rng), start = random_matrix(rng);
    SymmetricMat3 packets = SymmetricMat3::from_matrix(start);
    // Both sums start from the same bits, so any difference at the end comes from the two ways of
    // adding m.
    SymmetricMat3 scalars = packets;
    Mat3Columns::of(m).add_upper_to(packets);
    scalars += SymmetricMat3::from_matrix(m);  // the lower triangle of m is not read
    ASSERT_EQ(std::memcmp(&packets, &scalars, sizeof packets), 0) << "trial " << trial;
  }
}

}  // namespace
