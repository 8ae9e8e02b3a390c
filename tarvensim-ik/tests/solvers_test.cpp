#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_ik/damped_least_squares.hpp"
#include "tarvensim_ik/gauss_newton.hpp"
#include "tarvensim_ik/model.hpp"
#include "tarvensim_ik/stop_check.hpp"
#include "tarvensim_ik/stop_reason.hpp"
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
                    const damped_least_squares::DlsConfig& config, const StopCheck& stop = {}) {
  return damped_least_squares::damped_least_squares_ik(arm.ref(), start, utils::PluckerTransform::identity(), target,
                                                       config, tarven_utils::mem::MEM_POOL(), stop);
}

utils::IkResult gauss_newton(const Arm7World& arm, std::span<const float> start, const utils::IkTarget& target,
                             const gauss_newton::GaussNewtonConfig& config, const StopCheck& stop = {}) {
  return gauss_newton::gauss_newton_ik(arm.ref(), start, utils::PluckerTransform::identity(), target, config,
                                       tarven_utils::mem::MEM_POOL(), stop);
}

/// A target 5 m away from the arm's base, out of its reach.
utils::IkTarget unreachable(const Arm7World& arm) {
  utils::IkTarget target = target_at(arm, kStart);
  target.position = Eigen::Vector3f(5.0f, 0.0f, 1.0f);
  return target;
}

/// A check that counts its calls and says stop from call `stop_at` on (never when 0).
struct CountingStop {
  std::size_t stop_at = 0;
  std::size_t calls = 0;
  StopCheck check() {
    return [this] {
      ++calls;
      return stop_at != 0 && calls >= stop_at;
    };
  }
};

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
  const utils::IkTarget target = unreachable(arm);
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

TEST(DampedLeastSquares, UnreachableTargetEndsOnceATrialIsRejectedAtTheDampingCeiling) {
  // With an evaluation budget of 3 × max_iter, a solve whose trials the ceiling keeps
  // rejecting would spend it all repeating one trial: its result does not depend on
  // max_iter, and it takes far fewer trials than either budget.
  Arm7World arm;
  damped_least_squares::DlsConfig config;
  std::vector<utils::IkResult> results;
  std::vector<std::size_t> trials;
  for (const std::uint64_t max_iter : {1000ull, 10'000'000ull}) {
    config.max_iter = max_iter;
    CountingStop counter;
    results.push_back(dls(arm, kStart, unreachable(arm), config, counter.check()));
    trials.push_back(counter.calls);
  }
  EXPECT_EQ(trials[0], trials[1]);
  EXPECT_LT(trials[0], 200u);
  EXPECT_LT(results[0].iterations, trials[0]) << "some trials were rejected";
  EXPECT_EQ(results[0].iterations, results[1].iterations);
  EXPECT_EQ(results[0].residual, results[1].residual);
  EXPECT_EQ(positions(results[0]), positions(results[1]));
  EXPECT_GT(results[0].residual, config.tolerance);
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

TEST(StopCheck, EndsEitherSolveWithWhatItHasSoFar) {
  Arm7World arm;
  const utils::IkTarget target = target_at(arm, kGoal);
  // Gauss–Newton asks before each iteration: stopped at the fourth question, it has
  // made three, as a budget of three would.
  gauss_newton::GaussNewtonConfig newton;
  CountingStop newton_stop{4};
  const utils::IkResult stopped = gauss_newton(arm, kStart, target, newton, newton_stop.check());
  newton.max_iter = 3;
  const utils::IkResult budget = gauss_newton(arm, kStart, target, newton);
  EXPECT_EQ(stopped.iterations, 3u);
  EXPECT_EQ(positions(stopped), positions(budget));
  EXPECT_EQ(stopped.residual, budget.residual);
  // Damped least squares asks before each trial and returns the best positions seen.
  damped_least_squares::DlsConfig config;
  config.adaptive_damping = false;
  CountingStop dls_stop{3};
  const utils::IkResult best = dls(arm, kStart, target, config, dls_stop.check());
  EXPECT_EQ(dls_stop.calls, 3u);
  EXPECT_EQ(best.iterations, 2u);
  EXPECT_FLOAT_EQ(error_at(arm, positions(best), target), best.residual);
  EXPECT_GT(best.residual, config.tolerance);
}

/// A target whose second joint would have to pass its upper bound (1.8): the best a
/// solve can do leaves that joint on the bound, short of the target.
utils::IkTarget behind_the_second_bound(const Arm7World& arm) {
  std::array<float, 7> beyond{};
  beyond[1] = 2.2f;
  return target_at(arm, beyond);
}

/// Why a solve stopped, for each way of stopping: the reason agrees with the residual
/// (converged exactly when it is within the tolerance).
TEST(StopReason, NamesWhyEachSolveEnded) {
  Arm7World arm;
  damped_least_squares::DlsConfig adaptive;
  adaptive.max_iter = 200;
  damped_least_squares::DlsConfig fixed = adaptive;
  fixed.adaptive_damping = false;
  damped_least_squares::DlsConfig none = adaptive;
  none.max_iter = 0;
  gauss_newton::GaussNewtonConfig newton;
  gauss_newton::GaussNewtonConfig newton_short;
  newton_short.max_iter = 3;
  utils::IkTarget not_a_number = target_at(arm, kGoal);
  not_a_number.position.x() = std::numeric_limits<float>::quiet_NaN();
  CountingStop stop_at_once{1};
  const std::array<float, 7> zero{};

  struct Case {
    const char* name;
    utils::IkResult result;
    float tolerance;
    utils::IkStopReason reason;
  };
  using R = utils::IkStopReason;
  Case cases[] = {
      {"dls reaches", dls(arm, kStart, target_at(arm, kGoal), adaptive), adaptive.tolerance, R::Converged},
      {"fixed dls reaches", dls(arm, kStart, target_at(arm, kGoal), fixed), fixed.tolerance, R::Converged},
      {"dls without steps", dls(arm, kStart, target_at(arm, kGoal), none), none.tolerance, R::IterationLimit},
      {"fixed dls out of reach", dls(arm, kStart, unreachable(arm), fixed), fixed.tolerance, R::IterationLimit},
      {"dls out of reach", dls(arm, kStart, unreachable(arm), adaptive), adaptive.tolerance, R::Stalled},
      {"dls behind a bound", dls(arm, zero, behind_the_second_bound(arm), adaptive), adaptive.tolerance,
       R::AtJointLimit},
      {"dls on a NaN target", dls(arm, kStart, not_a_number, adaptive), adaptive.tolerance, R::NotFinite},
      {"dls stopped", dls(arm, kStart, target_at(arm, kGoal), adaptive, stop_at_once.check()), adaptive.tolerance,
       R::Interrupted},
      {"newton reaches", gauss_newton(arm, kStart, target_at(arm, kGoal), newton), newton.tolerance, R::Converged},
      {"newton budget", gauss_newton(arm, kStart, target_at(arm, kGoal), newton_short), newton.tolerance,
       R::IterationLimit},
      {"newton on a NaN target", gauss_newton(arm, kStart, not_a_number, newton), newton.tolerance, R::NotFinite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::stop_reason_name(c.result.stop_reason), utils::stop_reason_name(c.reason)) << c.name;
    if (c.reason != R::NotFinite) {
      EXPECT_EQ(c.result.residual <= c.tolerance, c.reason == R::Converged) << c.name << " " << c.result.residual;
    }
  }
}

/// A joint held on its bound takes no part of an adaptive step, so the other joints
/// still reach a target whose solution has that joint exactly on the bound: the
/// second joint starts and ends on its lower bound −1.8, the sixth starts just past
/// the goal's. Letting the held joint take its share of each step ended the solve
/// after 9 steps, 0.008 short.
TEST(DampedLeastSquares, AdaptiveStepsReachATargetOnAJointBound) {
  Arm7World arm;
  const std::array<float, 7> goal{-2.03f, -1.8f, 2.29f, -0.39f, 0.52f, -1.9f, 1.04f};
  const std::array<float, 7> start{-2.21f, -1.8f, 2.56f, -0.44f, 0.63f, -2.0f, 1.22f};
  damped_least_squares::DlsConfig config;
  config.max_iter = 200;
  const utils::IkResult result = dls(arm, start, target_at(arm, goal), config);
  EXPECT_EQ(utils::stop_reason_name(result.stop_reason), "converged");
  EXPECT_LE(result.residual, config.tolerance);
  EXPECT_GE(positions(result)[1], -1.8f);
}

}  // namespace
