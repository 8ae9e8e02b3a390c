/*
 * Exercises the Jacobi diagonalisation on input that needs no rotation, on general rotated
 * tensors, and on the small-angle branch. Moments and quaternion are checked as a pair, because
 * column k of the rotation belongs to moment k and neither means much without the other.
 */
#include "phys_inertia/diagonalize.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using phys_inertia::Mat3Ext;

// For comparing moments as a set, since diagonalize returns them in no fixed order; the by-value
// argument leaves the caller's vector untouched.
Eigen::Vector3f sorted(Eigen::Vector3f v) {
  std::sort(v.data(), v.data() + 3);
  return v;
}

TEST(Diagonalize, DiagonalInputStopsBeforeTheFirstRotation) {
  const Eigen::Matrix3f m = Eigen::Vector3f(3, 1, 2).asDiagonal();
  const auto [moments, q] = Mat3Ext::diagonalize(m);
  // The first off-diagonal test finds 0 and stops, so the input order 3, 1, 2 survives unsorted.
  // coeffs() lists x, y, z, w, so the last 1 is w of the identity.
  EXPECT_EQ(moments, Eigen::Vector3f(3, 1, 2));
  EXPECT_EQ(q.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
}

TEST(Diagonalize, NegligibleOffDiagonalIsLeftAlone) {
  // |D₀₀ − D₁₁| = 1 exceeds 4 000 000 · 1e-8.
  Eigen::Matrix3f m = Eigen::Vector3f(1, 2, 3).asDiagonal();
  m(0, 1) = m(1, 0) = 1e-8f;
  const auto [moments, q] = Mat3Ext::diagonalize(m);
  EXPECT_EQ(moments, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(q.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
}

TEST(Diagonalize, RecoversPrincipalMomentsAndAxesOfRotatedTensors) {
  struct Case { Eigen::Vector3f moments; float angle; Eigen::Vector3f axis; };
  const Case cases[] = {
      {{1, 2, 3}, 0.4f, {0, 0, 1}},
      {{0.1f, 0.35f, 0.4f}, 1.2f, {1, 2, 3}},
      {{5, 1, 5}, -0.8f, {1, -1, 0.5f}},          // a repeated moment
      {{2, 2, 2}, 0.9f, {0, 1, 0}},               // isotropic: any axes
      {{1, 2, 3}, 3.0f, {0.2f, 0.1f, -1}},
      {{1, 1.0001f, 3}, 0.7f, {1, 0, 0}},         // nearly repeated moments
  };
  for (const Case& c : cases) {
    const Eigen::Matrix3f r = Eigen::AngleAxisf(c.angle, c.axis.normalized()).toRotationMatrix();
    const Eigen::Matrix3f m = r * c.moments.asDiagonal() * r.transpose();
    const auto [moments, q] = Mat3Ext::diagonalize(m);
    const Eigen::Matrix3f axes = q.toRotationMatrix();
    // The product of step rotations is renormalised after each step, which the small-angle form
    // relies on, as its own quaternion is not of unit length.
    EXPECT_NEAR(q.norm(), 1.0f, 1e-6f);
    EXPECT_TRUE(sorted(moments).isApprox(sorted(c.moments), 1e-5f)) << moments.transpose();
    // m = R diag(moments) Rᵀ, each column of R an eigenvector.
    EXPECT_TRUE((axes * moments.asDiagonal() * axes.transpose()).isApprox(m, 1e-5f));
    // Checks m v = λ v column by column, which would catch a moment paired with the wrong axis.
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE((m * axes.col(k)).isApprox(moments[k] * axes.col(k), 1e-4f)) << "column " << k;
    }
  }
}

TEST(Diagonalize, TurnAboutZRecoversTheAngle) {
  const Eigen::Matrix3f r = Eigen::AngleAxisf(0.4f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
  const auto [moments, q] = Mat3Ext::diagonalize(r * Eigen::Vector3f(1, 2, 3).asDiagonal() * r.transpose());
  // No sorting is needed here. A Jacobi step turns by at most 45°, and 0.4 rad lies within that: w
  // = cot 0.8 ≈ 0.97 gives back φ = 0.4, so the axes keep their order.
  EXPECT_TRUE(moments.isApprox(Eigen::Vector3f(1, 2, 3), 1e-5f));
  EXPECT_TRUE(q.coeffs().isApprox(Eigen::Vector4f(0, 0, std::sin(0.2f), std::cos(0.2f)), 1e-5f));
}

TEST(Diagonalize, SmallAngleStep) {
  // Off-diagonal 1e-4 against a gap of 1: w = 5000 takes the small-angle step, a turn
  // about z by about 1e-4.
  Eigen::Matrix3f m = Eigen::Vector3f(2, 1, 3).asDiagonal();
  m(0, 1) = m(1, 0) = 1e-4f;
  const auto [moments, q] = Mat3Ext::diagonalize(m);
  EXPECT_NEAR(q.x(), 0.0f, 1e-9f);
  EXPECT_NEAR(q.y(), 0.0f, 1e-9f);
  // Half the turn is 1 / (4w) = 1 / 20000 = 5e-5.
  EXPECT_NEAR(std::abs(q.z()), 5e-5f, 1e-6f);
  const Eigen::Matrix3f axes = q.toRotationMatrix();
  const Eigen::Matrix3f d = axes.transpose() * m * axes;
  // The step must bring the off-diagonal entry down from 1e-4.
  EXPECT_LT(std::abs(d(0, 1)), 1e-7f);
  EXPECT_TRUE(moments.isApprox(Eigen::Vector3f(2, 1, 3), 1e-6f));
}

}  // namespace
