/*
 * Compares the entry-wise 3 × 3 products of double_mat3_entries with Eigen's Matrix3d, bit for
 * bit, on random matrices. The first test builds whole results from single entries and holds them
 * against the Eigen expression of the same shape, including blocks of a 6 × 6 matrix and products
 * with a vector. The second calls the same functions on four-lane entries and holds each lane
 * against the double result, so its expectations rest on the first test. Both use a generator with
 * a fixed seed, so the trial number in a failure message can be reached again.
 */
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

// Assigning to Matrix3d evaluates an Eigen expression before its bytes are read, so products and
// sums can be passed in unevaluated. Comparing bytes tells 0.0 from −0.0, which == would accept as
// equal.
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
  // ldexp scales by a power of two, so a draw of 1.5 with exponent 3 becomes 12 with its mantissa
  // unchanged. Magnitudes stay at or below 2 · 2⁶ = 128.
  for (double& x : m.reshaped()) x = std::ldexp(value(rng), exponent(rng));
  return m;
}

// [v]×, the matrix with [v]× w = v × w. It is the dense counterpart of a CrossMatrix built from
// the same three numbers.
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
    // The right factors b·c + d·a and s·c − d are stored before the outer products, since
    // top_left(i, j) needs rows 0 to 2 of column j in both.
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
    // A vector as the right factor: aᵀ·(w − b·aᵀv), as a motion transform's inverse takes it.
    const Eigen::Vector3d w = d.col(1);
    const Eigen::Vector3d turned_by_eigen = a.transpose() * v;
    const Eigen::Vector3d back_by_eigen = a.transpose() * (w - b * turned_by_eigen);
    Eigen::Vector3d turned, shifted, back;
    // A vector is read as a matrix with one column, hence column index 0. The three loops cannot
    // be merged: each entry of shifted needs all of turned, and each entry of back needs all of
    // shifted.
    for (int i = 0; i < 3; ++i) turned(i) = mat3::transposed_product(a, v, i, 0);
    for (int i = 0; i < 3; ++i) shifted(i) = w(i) - mat3::product(b, turned, i, 0);
    for (int i = 0; i < 3; ++i) back(i) = mat3::transposed_product(a, shifted, i, 0);
    ASSERT_EQ(std::memcmp(turned.data(), turned_by_eigen.data(), sizeof turned), 0) << "trial " << trial;
    ASSERT_EQ(std::memcmp(back.data(), back_by_eigen.data(), sizeof back), 0) << "trial " << trial;
  }
}

/// Four matrices' entries, one a lane.
struct Lanes {
  using Quad = double __attribute__((vector_size(32)));
  // 32 bytes hold four doubles, and the operators below act on each lane alone. They let a Lanes
  // stand where the entry functions otherwise take a double.
  Quad v;

  friend Lanes operator*(const Lanes& a, const Lanes& b) { return {a.v * b.v}; }
  friend Lanes operator+(const Lanes& a, const Lanes& b) { return {a.v + b.v}; }
  friend Lanes operator-(const Lanes& a, const Lanes& b) { return {a.v - b.v}; }
  Lanes operator-() const { return {-v}; }
};

struct LaneMatrix {
  // Indexed row first, unlike the column-major storage of Matrix3d. The entry functions read both
  // through operator()(i, j), so the layout does not reach them.
  Lanes v[3][3];

  const Lanes& operator()(int i, int j) const { return v[i][j]; }
};

LaneMatrix lanes_of(const Matrix3d (&m)[4]) {
  LaneMatrix out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Lane l takes matrix l: the (0, 1) entries of m[0] to m[3] become the four lanes of out(0,
      // 1).
      for (int l = 0; l < 4; ++l) out.v[i][j].v[l] = m[l](i, j);
    }
  }
  return out;
}

TEST(DoubleMat3Entries, EachLaneOfPacketEntriesHasTheBitsOfItsDoubles) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 2000; ++trial) {
    Matrix3d a[4], b[4];
    Lanes s{}, x{}, y{}, z{};
    for (int l = 0; l < 4; ++l) {
      a[l] = random_matrix(rng);
      b[l] = random_matrix(rng);
      const Matrix3d c = random_matrix(rng);
      // One random matrix supplies the lane's loose numbers: the scale factor from (0, 0) and the
      // cross vector from column 1.
      s.v[l] = c(0, 0);
      x.v[l] = c(0, 1);
      y.v[l] = c(1, 1);
      z.v[l] = c(2, 1);
    }
    const LaneMatrix la = lanes_of(a), lb = lanes_of(b);
    const mat3::CrossMatrix cross{x, y, z};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const Lanes product = mat3::product(la, lb, i, j);
        const Lanes crossed = mat3::product(cross, la, i, j);
        const Lanes transposed = mat3::transposed_product(la, lb, i, j);
        const Lanes scaled = mat3::scaled_transposed_product(s, la, lb, i, j);
        for (int l = 0; l < 4; ++l) {
          // The same cross vector cut down to lane l, so that the double version sees exactly the
          // numbers this lane saw.
          const mat3::CrossMatrix lane_cross{x.v[l], y.v[l], z.v[l]};
          const double expected[] = {mat3::product(a[l], b[l], i, j), mat3::product(lane_cross, a[l], i, j),
                                     mat3::transposed_product(a[l], b[l], i, j),
                                     mat3::scaled_transposed_product(s.v[l], a[l], b[l], i, j)};
          const double got[] = {product.v[l], crossed.v[l], transposed.v[l], scaled.v[l]};
          ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0) << "trial " << trial << ", lane " << l;
        }
      }
    }
  }
}

}  // namespace double_mat3_entries_test
