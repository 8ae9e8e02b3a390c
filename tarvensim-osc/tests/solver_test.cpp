#include <array>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "tarvensim/simulator.hpp"
#include "tarvensim_ik/model.hpp"
#include "tarvensim_ik_testing/arm7_world.hpp"
#include "tarvensim_osc/solver.hpp"

namespace {

using tarvensim_ik_testing::Arm7World;
using tarvensim_osc::solver::OscSettings;
using tarvensim_osc::solver::OscSolver;

constexpr std::array<float, 7> kPose{0.3f, 0.3f, -0.2f, 1.8f, 0.1f, 0.9f, 0.0f};

/// The arm after one step from rest at kPose: the world holds M and b of kPose.
/// The velocities are then set to zero; positions are the ones after the step.
struct ArmAtRest : Arm7World {
  ArmAtRest() {
    pose(kPose);
    tarvensim::simulator::step(model, state);
    std::ranges::fill(dofs().dof_vel, 0.0f);
  }
  std::vector<float> q() const { return ref().get_dof_pos(state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos); }
};

TEST(OscSolver, AtTheTargetAtRestTheTorquesAreTheBiasForces) {
  ArmAtRest arm;
  const auto pose = arm.ref().get_end_effector_pose(arm.state);
  for (const bool coupled : {false, true}) {
    OscSettings settings;
    settings.uncouple_pos_ori = !coupled;
    const auto solution =
        OscSolver(settings).solve(arm.ref(), pose.position, pose.rotation.toRotationMatrix(), arm.q(), arm.state);
    EXPECT_EQ(solution.torques, tarvensim_ik::model::chain_bias_force(arm.ref(), arm.state));
    EXPECT_EQ(solution.position_error, 0.0f);
    EXPECT_EQ(solution.orientation_error, 0.0f);
  }
}

TEST(OscSolver, ZeroAxisAngleIsTheIdentity) {
  ArmAtRest arm;
  const OscSolver solver{OscSettings{}};
  const Eigen::Vector3f target(0.4f, 0.1f, 0.7f);
  const auto by_vector = solver.solve_axisangle(arm.ref(), target, Eigen::Vector3f::Zero(), kPose, arm.state);
  const auto by_matrix = solver.solve(arm.ref(), target, Eigen::Matrix3f::Identity(), kPose, arm.state);
  EXPECT_EQ(by_vector.torques, by_matrix.torques);
  EXPECT_GT(by_vector.orientation_error, 0.0f);
}

TEST(OscSolver, ZeroStiffnessRemovesStiffnessAndDampingOfItsAxis) {
  ArmAtRest arm;
  std::ranges::fill(arm.dofs().dof_vel, 0.3f);
  OscSettings settings;
  settings.kp[0] = 0.0f;  // x
  const OscSolver solver(settings);
  const auto pose = arm.ref().get_end_effector_pose(arm.state);
  const Eigen::Matrix3f rotation = pose.rotation.toRotationMatrix();
  const Eigen::Vector3f moved = pose.position + Eigen::Vector3f(0.1f, 0.0f, 0.0f);
  const auto at = solver.solve(arm.ref(), pose.position, rotation, kPose, arm.state);
  const auto off = solver.solve(arm.ref(), moved, rotation, kPose, arm.state);
  EXPECT_LT((at.torques - off.torques).cwiseAbs().maxCoeff(), 1e-5f);
  // With the x stiffness the same offset matters.
  const OscSolver stiff{OscSettings{}};
  EXPECT_GT((stiff.solve(arm.ref(), pose.position, rotation, kPose, arm.state).torques -
             stiff.solve(arm.ref(), moved, rotation, kPose, arm.state).torques)
                .cwiseAbs()
                .maxCoeff(),
            1.0f);
}

TEST(OscSolver, WithoutTaskDampingThePostureLawKeepsItsOwn) {
  ArmAtRest arm;
  std::ranges::fill(arm.dofs().dof_vel, 0.2f);
  OscSettings settings;
  settings.damping_ratio = 0.0f;
  const auto pose = arm.ref().get_end_effector_pose(arm.state);
  const Eigen::Matrix3f rotation = pose.rotation.toRotationMatrix();
  const auto moving = OscSolver(settings).solve(arm.ref(), pose.position, rotation, arm.q(), arm.state);
  std::ranges::fill(arm.dofs().dof_vel, 0.0f);
  const auto resting = OscSolver(settings).solve(arm.ref(), pose.position, rotation, arm.q(), arm.state);
  // Only the null-space damping −2√k q̇ remains, and it is projected away from the task.
  EXPECT_GT((moving.torques - resting.torques).norm(), 1e-3f);
  const auto jacobian = arm.ref().get_end_effector_jac(arm.state);
  const Eigen::MatrixXf inertia = tarvensim_ik::model::chain_inertia_matrix(arm.ref(), arm.state);
  const Eigen::VectorXf task = jacobian * inertia.llt().solve(moving.torques - resting.torques);
  EXPECT_LT(task.norm(), 1e-3f * (moving.torques - resting.torques).norm());
}

TEST(OscSolver, NullspaceTargetOfAnotherLengthFaults) {
  ArmAtRest arm;
  const std::array<float, 6> short_target{};
  EXPECT_THROW(OscSolver(OscSettings{}).solve_axisangle(arm.ref(), Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero(),
                                                         short_target, arm.state),
               tarven_utils::Fault);
}

}  // namespace
