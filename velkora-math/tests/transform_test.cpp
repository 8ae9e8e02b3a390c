/*
 * Checks PluckerTransform in three ways: against explicit 6×6 matrices, against a frame worked by
 * hand, and through quantities that a change of frame must keep, such as power and kinetic energy.
 * Several tests loop over sample_transforms() and compare the compact operations with the products
 * formed from motion_matrix and inertia_matrix. Exact equality is used for defaults, small
 * whole-number cases and the mass; results that carry rounding get a tolerance.
 */
#include "velkora_math/spatial/transform.hpp"

#include <gtest/gtest.h>

#include "spatial_matrices.hpp"

namespace transform_test {

namespace {

using namespace spatial_test;
using velkora_math::spatial::spatial_vec::Force;
using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialVector;

// Serves both as a relative bound, in isApprox, and as an absolute one, in EXPECT_LT and
// EXPECT_NEAR.
constexpr float kTol = 1e-5f;

// The angular part comes first, so motion(0, 0, 1, 0, 0, 0) is a unit spin about z.
SpatialVector<Motion> motion(float a, float b, float c, float d, float e, float f) {
  return SpatialVector<Motion>::from_parts({a, b, c}, {d, e, f});
}
// Moment first, then linear force: force(0, 0, 0, 1, 0, 0) is a pure force along x.
SpatialVector<Force> force(float a, float b, float c, float d, float e, float f) {
  return SpatialVector<Force>::from_parts({a, b, c}, {d, e, f});
}

TEST(PluckerTransform, DefaultIsIdentity) {
  const PluckerTransform x{};
  EXPECT_EQ(x.rotation, Eigen::Matrix3f::Identity());
  EXPECT_EQ(x.translation, Eigen::Vector3f::Zero());
  // Pooled vectors grow by value-initialisation.
  std::vector<PluckerTransform> pooled(3);
  // A zero-filled rotation would not be a rotation at all, so value-initialised elements have to
  // come out as the identity.
  EXPECT_EQ(pooled[2].rotation, Eigen::Matrix3f::Identity());
  EXPECT_EQ(pooled[2].translation, Eigen::Vector3f::Zero());
}

TEST(PluckerTransform, TransformThenInverseIsIdentity) {
  const SpatialVector<Motion> m = motion(0.1f, -0.4f, 0.7f, 1.5f, 0.2f, -0.9f);
  for (const PluckerTransform& x : sample_transforms()) {
    // The right factor acts first: x takes A to B, then its inverse leads back to A.
    const PluckerTransform there_and_back = x.inverse() * x;
    EXPECT_TRUE(there_and_back.rotation.isApprox(Eigen::Matrix3f::Identity(), kTol));
    // isApprox scales its bound by the operands' norms and so is useless against a zero vector;
    // the norm is bounded instead.
    EXPECT_LT(there_and_back.translation.norm(), kTol);
    EXPECT_LT(((x * x.inverse()).translation).norm(), kTol);
    EXPECT_TRUE(x.inverse().transform_motion(x.transform_motion(m)).data.isApprox(m.data, kTol));
    EXPECT_TRUE(motion_matrix(x.inverse()).isApprox(motion_matrix(x).inverse(), kTol));
  }
}

TEST(PluckerTransform, OperationsMatchTheSixBySixMatrices) {
  const SpatialVector<Motion> m = motion(0.3f, 0.2f, -0.5f, 1.0f, -1.0f, 2.0f);
  const SpatialVector<Force> f = force(-0.7f, 0.1f, 0.4f, 2.0f, 0.5f, -1.5f);
  for (const PluckerTransform& x : sample_transforms()) {
    const Matrix6 mx = motion_matrix(x);
    EXPECT_TRUE(x.transform_motion(m).data.isApprox(mx * m.data, kTol));
    // The transpose carries a force the opposite way to the motion, from B back to A, without
    // inverting anything.
    EXPECT_TRUE(x.transpose_transform_force(f).data.isApprox(mx.transpose() * f.data, kTol));
    for (const PluckerTransform& y : sample_transforms()) {
      EXPECT_TRUE(motion_matrix(x * y).isApprox(mx * motion_matrix(y), kTol));
    }
  }
}

TEST(PluckerTransform, HandComputedMotionAndForce) {
  // B turned 90° about z from A (E maps A-coordinates to B-coordinates), origin at (1, 0, 0).
  PluckerTransform x;
  // The rows are B's axes in A-coordinates: the first, (0, 1, 0), says that B's x axis is A's y
  // axis.
  x.rotation << 0, 1, 0,
               -1, 0, 0,
                0, 0, 1;
  x.translation = {1, 0, 0};
  // Spin about A's z axis through A's origin: B's origin, at (1, 0, 0) in A, moves with
  // ω × r = (0, 1, 0) in A, which is (1, 0, 0) in B-coordinates.
  const SpatialVector<Motion> spin = motion(0, 0, 1, 0, 0, 0);
  EXPECT_EQ(x.transform_motion(spin), motion(0, 0, 1, 1, 0, 0));
  // A unit force along B's x axis through B's origin, in A: f = Eᵀ (1, 0, 0) = (0, 1, 0),
  // moment about A's origin r × f = (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
  EXPECT_EQ(x.transpose_transform_force(force(0, 0, 0, 1, 0, 0)), force(0, 0, 1, 0, 1, 0));
}

TEST(PluckerTransform, PowerIsInvariant) {
  // A unit motion dotted with a unit force picks out one entry of X; the last, dense pair mixes
  // them all.
  const std::vector<SpatialVector<Motion>> motions = {motion(1, 0, 0, 0, 0, 0), motion(0, 0, 0, 0, 1, 0),
                                                      motion(0.3f, -1.2f, 0.8f, 2.0f, 0.1f, -0.6f)};
  const std::vector<SpatialVector<Force>> forces = {force(0, 0, 1, 0, 0, 0), force(0, 0, 0, 1, 0, 0),
                                                    force(-0.4f, 0.9f, 1.1f, -2.0f, 0.7f, 0.3f)};
  for (const PluckerTransform& x : sample_transforms()) {
    for (const auto& m : motions) {
      for (const auto& f_b : forces) {
        // (X m) · f_B = m · (Xᵀ f_B)
        EXPECT_NEAR(dot(x.transform_motion(m), f_b), dot(m, x.transpose_transform_force(f_b)), kTol);
      }
    }
  }
}

TEST(PluckerTransform, InertiaAtTheCentreOfMassLosesItsFirstMoment) {
  const Eigen::Vector3f c(0.5f, -1.0f, 2.0f);
  const Eigen::Matrix3f jc = sample_rotational_inertia();
  const RigidBodyInertia about_origin = body(3.0f, c, jc);
  // Keeps the axes and moves the origin to c, so the first moment 3 · c = (1.5, −3, 6) has to
  // cancel.
  const PluckerTransform to_centre{Eigen::Matrix3f::Identity(), c};
  const RigidBodyInertia about_centre = to_centre.transform_inertia(about_origin);
  EXPECT_EQ(about_centre.mass, 3.0f);
  EXPECT_LT(about_centre.first_moment.norm(), kTol);
  // Looser than kTol because the parallel-axis term, up to 3 · (5.25 − 0.25) = 15 on the diagonal,
  // is subtracted again.
  EXPECT_TRUE(about_centre.inertia.to_matrix().isApprox(jc, 1e-4f));
}

TEST(PluckerTransform, InertiaTransformIsCongruenceAndKeepsKineticEnergy) {
  const RigidBodyInertia in_a = body(2.5f, {0.2f, 0.3f, -0.4f}, sample_rotational_inertia());
  const SpatialVector<Motion> v = motion(0.5f, -0.2f, 0.9f, 1.0f, 0.4f, -0.3f);
  for (const PluckerTransform& x : sample_transforms()) {
    const RigidBodyInertia in_b = x.transform_inertia(in_a);
    // I_B = X⁻ᵀ I_A X⁻¹ (Featherstone's X* I X⁻¹).
    const Matrix6 xinv = motion_matrix(x).inverse();
    EXPECT_TRUE(inertia_matrix(in_b).isApprox(xinv.transpose() * inertia_matrix(in_a) * xinv, 1e-4f));
    EXPECT_NEAR(dot(x.transform_motion(v), in_b.apply_inertia(x.transform_motion(v))),
                dot(v, in_a.apply_inertia(v)), 1e-4f);
    EXPECT_EQ(in_b.mass, in_a.mass);
  }
}

}  // namespace

}  // namespace transform_test
