#include <cmath>

#include <Eigen/Geometry>
#include <limits>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_osc/utils.hpp"

namespace {

using namespace tarvensim_osc::utils;

Matrix6 random_rotation6(unsigned seed) {
  std::srand(seed);
  const Eigen::HouseholderQR<Matrix6> qr(Matrix6::Random());
  return qr.householderQ();
}

TEST(OrientationError, ZeroForEqualFramesAndSineForATurnAboutZ) {
  const Eigen::Matrix3f r = Eigen::AngleAxisf(0.4f, Eigen::Vector3f(1, 1, 0).normalized()).toRotationMatrix();
  EXPECT_EQ(orientation_error(r, r), Eigen::Vector3f::Zero());
  const float theta = 0.1f;
  const Eigen::Matrix3f desired = Eigen::AngleAxisf(theta, Eigen::Vector3f::UnitZ()).toRotationMatrix() * r;
  const Eigen::Vector3f world_error = orientation_error(desired, r);
  EXPECT_NEAR(world_error.z(), std::sin(theta), 1e-6f);
  EXPECT_NEAR(world_error.head<2>().norm(), 0.0f, 1e-6f);
}

TEST(PseudoInverse, RankThreeMatrixInvertsOnItsRangeOnly) {
  const Matrix6 q = random_rotation6(3);
  Vector6 sigma;
  sigma << 3.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f;
  const Matrix6 a = q * sigma.asDiagonal() * q.transpose();
  Vector6 inverted;
  inverted << 1.0f / 3.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f;
  const Matrix6 expected = q * inverted.asDiagonal() * q.transpose();
  EXPECT_LT((pseudo_inverse_6x6(a) - expected).cwiseAbs().maxCoeff(), 1e-4f);
  const Eigen::Matrix3f b = Eigen::Vector3f(2.0f, 4.0f, 0.0f).asDiagonal();
  const Eigen::Matrix3f b_inverse = Eigen::Vector3f(0.5f, 0.25f, 0.0f).asDiagonal();
  EXPECT_LT((pseudo_inverse_3x3(b) - b_inverse).cwiseAbs().maxCoeff(), 1e-6f);
}

TEST(OpspaceMatrices, FullRankTaskOfASixJointChain) {
  // n = 6 and J invertible: Λ = J⁻ᵀ M J⁻¹ and the null space is empty.
  std::srand(11);
  const Eigen::MatrixXf l = Eigen::MatrixXf::Random(6, 6);
  const Eigen::MatrixXf inertia = l * l.transpose() + 6.0f * Eigen::MatrixXf::Identity(6, 6);
  const Jacobian jacobian = Eigen::MatrixXf::Random(6, 6) + 3.0f * Eigen::MatrixXf::Identity(6, 6);
  const CoupledMatrices coupled = opspace_matrices_coupled(inertia, jacobian);
  const Eigen::MatrixXf j_inverse = jacobian.inverse();
  const Eigen::MatrixXf expected = j_inverse.transpose() * inertia * j_inverse;
  EXPECT_LT((coupled.lambda - expected).cwiseAbs().maxCoeff(), 1e-3f * expected.cwiseAbs().maxCoeff());
  EXPECT_LT(coupled.nullspace.cwiseAbs().maxCoeff(), 1e-4f);
}

TEST(OpspaceMatrices, BlockDiagonalTaskGivesTheSameInertiasCoupledAndUncoupled) {
  // Two joints rotate, three slide: the rotational and translational rows never mix.
  Jacobian jacobian = Jacobian::Zero(6, 7);
  jacobian.block<3, 3>(0, 0) = Eigen::Matrix3f::Identity();
  jacobian.block<3, 3>(3, 3) = Eigen::Matrix3f::Identity();
  jacobian(5, 6) = 1.0f;
  const Eigen::MatrixXf inertia = Eigen::VectorXf::LinSpaced(7, 1.0f, 4.0f).asDiagonal();
  const CoupledMatrices coupled = opspace_matrices_coupled(inertia, jacobian);
  const UncoupledMatrices uncoupled = opspace_matrices_uncoupled(inertia, jacobian);
  EXPECT_LT((coupled.lambda.topLeftCorner<3, 3>() - uncoupled.lambda_rot).cwiseAbs().maxCoeff(), 1e-5f);
  EXPECT_LT((coupled.lambda.bottomRightCorner<3, 3>() - uncoupled.lambda_pos).cwiseAbs().maxCoeff(), 1e-5f);
  EXPECT_EQ(coupled.nullspace, uncoupled.nullspace);
  // N removes task motion: J M⁻¹ Nᵀ = 0.
  const Eigen::MatrixXf leak = jacobian * inertia.inverse() * coupled.nullspace.transpose();
  EXPECT_LT(leak.cwiseAbs().maxCoeff(), 1e-5f);
}

TEST(OpspaceMatrices, SingularTaskStaysFinite) {
  Jacobian jacobian = Jacobian::Zero(6, 3);
  jacobian.block<3, 3>(3, 0) = Eigen::Matrix3f::Identity();  // no rotation at all
  const Eigen::MatrixXf inertia = Eigen::MatrixXf::Identity(3, 3);
  const CoupledMatrices coupled = opspace_matrices_coupled(inertia, jacobian);
  EXPECT_TRUE(coupled.lambda.allFinite());
  EXPECT_EQ((coupled.lambda.topLeftCorner<3, 3>()), Eigen::Matrix3f::Zero());
  EXPECT_TRUE(opspace_matrices_uncoupled(inertia, jacobian).lambda_rot.allFinite());
}

TEST(OpspaceMatrices, SingularInertiaIsRegularisedAndANonFiniteOneFaults) {
  // A DOF without inertia: its pivot is raised to the floor, as the step does.
  const Eigen::MatrixXf singular = Eigen::Vector3f(1.0f, 0.0f, 1.0f).asDiagonal();
  Jacobian jacobian = Jacobian::Zero(6, 3);
  jacobian(0, 0) = 1.0f;
  jacobian(1, 2) = 1.0f;
  const CoupledMatrices coupled = opspace_matrices_coupled(singular, jacobian);
  EXPECT_TRUE(coupled.lambda.allFinite());
  EXPECT_TRUE(coupled.nullspace.allFinite());
  EXPECT_NEAR(coupled.lambda(0, 0), 1.0f, 1e-5f);  // the DOFs with inertia keep their own
  EXPECT_NEAR(coupled.lambda(1, 1), 1.0f, 1e-5f);
  Eigen::MatrixXf not_finite = Eigen::MatrixXf::Identity(3, 3);
  not_finite(1, 1) = std::numeric_limits<float>::quiet_NaN();
  try {
    opspace_matrices_coupled(not_finite, jacobian);
    FAIL() << "expected a fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Mass matrix should be invertible");
  }
}

TEST(NullspaceTorques, ZeroAtThePostureAndLengthsChecked) {
  const Eigen::MatrixXf m = Eigen::Vector3f(1.0f, 2.0f, 3.0f).asDiagonal();
  const Eigen::MatrixXf n = Eigen::MatrixXf::Identity(3, 3);
  const Eigen::VectorXf q = Eigen::Vector3f(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(nullspace_torques(m, n, q, q, Eigen::VectorXf::Zero(3), 10.0f), Eigen::VectorXf::Zero(3));
  // Nᵀ M a with a = k (q* − q) − 2√k q̇: with k = 4, a = 4·1 − 4·0.5 = 2 per joint.
  const Eigen::MatrixXf projector = Eigen::Vector3f(1.0f, 0.5f, 0.0f).asDiagonal();
  const Eigen::VectorXf pushed = nullspace_torques(m, projector, Eigen::VectorXf::Ones(3), Eigen::VectorXf::Zero(3),
                                                   Eigen::VectorXf::Constant(3, 0.5f), 4.0f);
  EXPECT_EQ(pushed, Eigen::Vector3f(2.0f, 2.0f, 0.0f));
  try {
    nullspace_torques(m, n, Eigen::VectorXf::Zero(2), q, Eigen::VectorXf::Zero(3), 4.0f);
    FAIL() << "expected a fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Matrix addition/subtraction dimensions mismatch.");
  }
}

}  // namespace
