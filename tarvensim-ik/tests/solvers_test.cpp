#include <array>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_ik/damped_least_squares.hpp"
#include "tarvensim_ik/gauss_newton.hpp"
#include "tarvensim_ik/model.hpp"
#include "tarvensim_ik_testing/arm7_world.hpp"

namespace {

using namespace tarvensim_ik;
using tarvensim_ik_testing::Arm7World;

constexpr std::array<float, 7> kStart{0.1f, 0.4f, -0.2f, 0.8f, 0.3f, 0.5f, 0.2f};
constexpr std::array<float, 7> kGoal{0.4f, 0.1f, 0.2f, 1.2f, -0.1f, 0.9f, -0.3f};

/// The end-effector pose reached at q, as a target.
utils::IkTarget target_at(const Arm7World& arm, std::span<const float> q, bool orientation = true) {
  const model::SolveFrames frames = model::solve_frames(arm.ref(), utils::PluckerTransform::identity());
  const auto kinematics =
      utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, q, frames.base, tarven_utils::mem::MEM_POOL());
  const utils::Pose pose = model::end_link_pose(kinematics) * frames.end_effector_offset;
  return {orientation, pose.rotation, pose.position};
}

float error_at(const Arm7World& arm, std::span<const float> q, const utils::IkTarget& target) {
  const model::SolveFrames frames = model::solve_frames(arm.ref(), utils::PluckerTransform::identity());
  const auto kinematics =
      utils::ik_forward_kinematics(arm.viewer.scene(), arm.chain, q, frames.base, tarven_utils::mem::MEM_POOL());
  return utils::compute_target_error(target, model::end_link_pose(kinematics), frames.end_effector_offset).norm();
}

utils::IkResult dls(const Arm7World& arm, std::span<const float> start, const utils::IkTarget& target,
                    const damped_least_squares::DlsConfig& config) {
  return damped_least_squares::damped_least_squares_ik(arm.ref(), start, utils::PluckerTransform::identity(), target,
                                                       config, tarven_utils::mem::MEM_POOL());
}

utils::IkResult gauss_newton(const Arm7World& arm, std::span<const float> start, const utils::IkTarget& target,
                             const gauss_newton::GaussNewtonConfig& config) {
  return gauss_newton::gauss_newton_ik(arm.ref(), start, utils::PluckerTransform::identity(), target, config,
                                       tarven_utils::mem::MEM_POOL());
}

std::vector<float> positions(const utils::IkResult& result) { return *result.dof_pos; }

TEST(DampedLeastSquares, ReachesAReachableTargetInBothModes) {
  Arm7World arm;
  const utils::IkTarget target = target_at(arm, kGoal);
  for (const bool adaptive : {true, false}) {
    damped_least_squares::DlsConfig config;
    config.adaptive_damping = adaptive;
    config.max_iter = 200;
    const utils::IkResult result = dls(arm, kStart, target, config);
    EXPECT_LE(result.residual, config.tolerance) << adaptive;
    EXPECT_NEAR(error_at(arm, positions(result), target), result.residual, 1e-6f);
  }
}

TEST(DampedLeastSquares, StartWithinToleranceOrNoIterationsReturnsTheStart) {
  Arm7World arm;
  damped_least_squares::DlsConfig config;
  const utils::IkResult at_goal = dls(arm, kGoal, target_at(arm, kGoal), config);
  EXPECT_EQ(at_goal.iterations, 0u);
  EXPECT_EQ(positions(at_goal), std::vector<float>(kGoal.begin(), kGoal.end()));
  config.max_iter = 0;
  const utils::IkTarget far = target_at(arm, kStart);
  const utils::IkResult none = dls(arm, kGoal, far, config);
  EXPECT_EQ(none.iterations, 0u);
  EXPECT_EQ(positions(none), std::vector<float>(kGoal.begin(), kGoal.end()));
  EXPECT_FLOAT_EQ(none.residual, error_at(arm, kGoal, far));
}

TEST(DampedLeastSquares, ResidualIsWeighted) {
  Arm7World arm;
  damped_least_squares::DlsConfig config;
  config.max_iter = 0;
  config.position_weight = 2.0f;
  utils::IkTarget target = target_at(arm, kStart, false);
  target.position.x() += 0.1f;
  EXPECT_NEAR(dls(arm, kStart, target, config).residual, 0.2f, 1e-6f);
}

TEST(DampedLeastSquares, PositionOnlyTargetLeavesTheOrientationFree) {
  Arm7World arm;
  damped_least_squares::DlsConfig config;
  const utils::IkTarget target = target_at(arm, kGoal, false);
  const utils::IkResult result = dls(arm, kStart, target, config);
  EXPECT_LE(result.residual, config.tolerance);
  utils::IkTarget with_orientation = target_at(arm, kGoal);
  EXPECT_GT(error_at(arm, positions(result), with_orientation), 10 * config.tolerance);
}

TEST(DampedLeastSquares, UnreachableTargetReturnsTheBestSeenWithinTheBudget) {
  Arm7World arm;
  utils::IkTarget target = target_at(arm, kStart);
  target.position = Eigen::Vector3f(5.0f, 0.0f, 1.0f);
  damped_least_squares::DlsConfig config;
  config.max_iter = 30;
  const utils::IkResult adaptive = dls(arm, kStart, target, config);
  EXPECT_LE(adaptive.iterations, 30u);
  EXPECT_LE(adaptive.residual, error_at(arm, kStart, target));
  EXPECT_FLOAT_EQ(error_at(arm, positions(adaptive), target), adaptive.residual);
  // A fixed damping accepts every trial: the budget of accepted steps is spent.
  config.adaptive_damping = false;
  EXPECT_EQ(dls(arm, kStart, target, config).iterations, 30u);
}

TEST(DampedLeastSquares, StartOfAnotherLengthFaults) {
  Arm7World arm;
  const std::array<float, 6> short_start{};
  EXPECT_THROW(dls(arm, short_start, target_at(arm, kGoal), {}), tarven_utils::Fault);
}

TEST(GaussNewton, ReachesAReachableTarget) {
  Arm7World arm;
  const utils::IkTarget target = target_at(arm, kGoal);
  const utils::IkResult result = gauss_newton(arm, kStart, target, {});
  EXPECT_LE(result.residual, 1e-3f);
  EXPECT_GT(result.iterations, 0u);
}

TEST(GaussNewton, BudgetSpentReportsTheLastPositionsAndTheirError) {
  Arm7World arm;
  const utils::IkTarget target = target_at(arm, kGoal);
  gauss_newton::GaussNewtonConfig config;
  config.max_iter = 3;
  const utils::IkResult result = gauss_newton(arm, kStart, target, config);
  EXPECT_EQ(result.iterations, 3u);
  EXPECT_FLOAT_EQ(result.residual, error_at(arm, positions(result), target));
  const utils::IkResult at_goal = gauss_newton(arm, kGoal, target, config);
  EXPECT_EQ(at_goal.iterations, 0u);
  EXPECT_EQ(positions(at_goal), std::vector<float>(kGoal.begin(), kGoal.end()));
}

TEST(GaussNewton, PositionOnlyTargetAndJointLimits) {
  Arm7World arm;
  const utils::IkResult free = gauss_newton(arm, kStart, target_at(arm, kGoal, false), {});
  EXPECT_LE(free.residual, 1e-3f);
  // A target behind the second joint's upper bound stops on the bound.
  std::array<float, 7> beyond{};
  beyond[1] = 2.2f;
  gauss_newton::GaussNewtonConfig config;
  config.step_size = 1.0f;
  const utils::IkResult clamped = gauss_newton(arm, std::array<float, 7>{}, target_at(arm, beyond), config);
  EXPECT_EQ(positions(clamped)[1], 1.8f);
  EXPECT_GT(clamped.residual, 1e-3f);
}

}  // namespace
