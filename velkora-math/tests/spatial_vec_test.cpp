#include "velkora_math/spatial/spatial_vec.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "velkora_math/cross_matrix.hpp"

namespace spatial_vec_test {

namespace {

using velkora_math::cross_matrix;
using namespace velkora_math::spatial::spatial_vec;

using Matrix6 = Eigen::Matrix<float, 6, 6>;
using Vector6 = Eigen::Matrix<float, 6, 1>;

SpatialVector<Motion> motion(float a, float b, float c, float d, float e, float f) {
  return SpatialVector<Motion>::from_parts({a, b, c}, {d, e, f});
}
SpatialVector<Force> force(float a, float b, float c, float d, float e, float f) {
  return SpatialVector<Force>::from_parts({a, b, c}, {d, e, f});
}

/// crm(v) = [[ω×, 0], [u×, ω×]], so that v × m = crm(v) m.
Matrix6 crm(const SpatialVector<Motion>& v) {
  Matrix6 m = Matrix6::Zero();
  m.topLeftCorner<3, 3>() = cross_matrix(v.angular());
  m.bottomRightCorner<3, 3>() = cross_matrix(v.angular());
  m.bottomLeftCorner<3, 3>() = cross_matrix(v.linear());
  return m;
}

TEST(SpatialVector, LayoutIsAngularThenLinearAndDefaultIsZero) {
  const SpatialVector<Force> f = force(1, 2, 3, 4, 5, 6);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f[i], static_cast<float>(i + 1));
  EXPECT_EQ(f.angular(), Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(f.linear(), Eigen::Vector3f(4, 5, 6));
  EXPECT_EQ(sizeof(SpatialVector<Motion>), 6 * sizeof(float));
  std::vector<SpatialVector<Motion>> pooled(2);
  EXPECT_EQ(pooled[1].data, Vector6::Zero());
  EXPECT_EQ(SpatialVector<Motion>{}.data, Vector6::Zero());
}

TEST(SpatialVector, CrossProductsByHand) {
  // (x; y) × (y; z): angular x × y = z; linear x × z + y × y = (0, −1, 0).
  EXPECT_EQ(cross_motion(motion(1, 0, 0, 0, 1, 0), motion(0, 1, 0, 0, 0, 1)), motion(0, 0, 1, 0, -1, 0));
  // (x; y) ×* (z; x): angular x × z + y × x = (0, −1, −1); linear x × x = 0.
  EXPECT_EQ(cross_force(motion(1, 0, 0, 0, 1, 0), force(0, 0, 1, 1, 0, 0)), force(0, -1, -1, 0, 0, 0));
  // Motion of a body spinning about z at unit rate, crossed with a unit z-velocity: no change.
  EXPECT_EQ(cross_motion(motion(0, 0, 1, 0, 0, 0), motion(0, 0, 0, 0, 0, 1)), motion(0, 0, 0, 0, 0, 0));
  // Spinning about z, crossed with x-velocity: ω × v = (0, 1, 0).
  EXPECT_EQ(cross_motion(motion(0, 0, 2, 0, 0, 0), motion(0, 0, 0, 1, 0, 0)), motion(0, 0, 0, 0, 2, 0));
}

TEST(SpatialVector, CrossProductsMatchTheirMatricesAndAreDual) {
  const SpatialVector<Motion> v = motion(0.3f, -0.7f, 1.1f, 2.0f, 0.5f, -1.0f);
  const SpatialVector<Motion> m = motion(-1.2f, 0.4f, 0.9f, 0.1f, -0.6f, 1.5f);
  const SpatialVector<Force> f = force(0.8f, 1.3f, -0.2f, -0.9f, 0.6f, 0.4f);
  EXPECT_TRUE(cross_motion(v, m).data.isApprox(crm(v) * m.data, 1e-6f));
  // v ×* = −(v ×)ᵀ
  EXPECT_TRUE(cross_force(v, f).data.isApprox(-crm(v).transpose() * f.data, 1e-6f));
  // (v × m) · f = −m · (v ×* f)
  EXPECT_NEAR(dot(cross_motion(v, m), f), -dot(m, cross_force(v, f)), 1e-5f);
  EXPECT_EQ(cross_motion(v, v), motion(0, 0, 0, 0, 0, 0));
}

TEST(SpatialVector, Arithmetic) {
  const SpatialVector<Motion> a = motion(1, 2, 3, 4, 5, 6);
  const SpatialVector<Motion> b = motion(6, 5, 4, 3, 2, 1);
  EXPECT_EQ(a + b, motion(7, 7, 7, 7, 7, 7));
  EXPECT_EQ(a - b, motion(-5, -3, -1, 1, 3, 5));
  EXPECT_EQ(-a, motion(-1, -2, -3, -4, -5, -6));
  EXPECT_EQ(2.0f * a, motion(2, 4, 6, 8, 10, 12));
  EXPECT_EQ(dot(a, force(1, 0, 0, 0, 0, 1)), 7.0f);
}

}  // namespace

}  // namespace spatial_vec_test
