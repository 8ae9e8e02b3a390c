#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/state_space/planning_rng.hpp"
#include "motion_planner/time_param.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using motion_planner::path::JointPath;
using motion_planner::state_space::DofBounds;
using motion_planner::state_space::JointSpace;
using motion_planner::state_space::kPi;
using motion_planner::state_space::kTwoPi;
using motion_planner::state_space::PlanningRng;
using motion_planner::time_param::TimeParameterizer;

const JointSpace kHinge({{-kPi, kPi, false}});
const JointSpace kPeriodic({{-kPi, kPi, true}});
constexpr float kEpsilon = 1.1920929e-7f;

TEST(TimeParameterizer, SegmentLastsAsLongAsItsSlowestBound) {
  const TimeParameterizer law = TimeParameterizer::with_default_limits(1);
  EXPECT_EQ(law.max_velocities, std::vector<float>{2.0f});
  EXPECT_EQ(law.max_accelerations, std::vector<float>{10.0f});
  // 1 rad: max(1/2, √(2/10)) = 0.5 s; 0.1 rad: max(0.05, √0.02) = √0.02 s.
  EXPECT_FLOAT_EQ(law.parameterize(JointPath({{0.0f}, {1.0f}}), kHinge).duration(), 0.5f);
  EXPECT_FLOAT_EQ(law.parameterize(JointPath({{0.0f}, {0.1f}}), kHinge).duration(), std::sqrt(0.02f));
}

TEST(TimeParameterizer, APathThatStaysPutLastsOneEpsilon) {
  const TimeParameterizer law = TimeParameterizer::with_default_limits(1);
  using Waypoints = std::vector<std::vector<float>>;
  for (const JointPath& path : {JointPath(Waypoints{{0.7f}}), JointPath(Waypoints{{0.7f}, {0.7f}, {0.7f}})}) {
    const auto t = law.parameterize(path, kHinge);
    ASSERT_EQ(t.points().size(), 2u);
    EXPECT_EQ(t.points()[0].time, 0.0f);
    EXPECT_EQ(t.points()[1].time, kEpsilon);
    EXPECT_EQ(t.point_positions(), (std::vector<std::vector<float>>{{0.7f}, {0.7f}}));
  }
  // No bound switched on: every later waypoint is dropped.
  const TimeParameterizer off = TimeParameterizer::with_uniform_limits(1, 0.0f, -1.0f);
  const auto t = off.parameterize(JointPath({{0.0f}, {1.0f}, {2.0f}}), kHinge);
  EXPECT_EQ(t.point_positions(), (std::vector<std::vector<float>>{{0.0f}, {0.0f}}));
  EXPECT_EQ(t.duration(), kEpsilon);
}

TEST(TimeParameterizer, TinyMovesAreDroppedAndMeasuredFromTheLastKeptPoint) {
  const TimeParameterizer law = TimeParameterizer::with_uniform_limits(1, 1.0f, 0.0f);
  const auto t = law.parameterize(JointPath({{0.0f}, {1e-8f}, {1.0f}}), kHinge);
  ASSERT_EQ(t.points().size(), 2u);
  EXPECT_EQ(t.points()[1].time, 1.0f);
}

TEST(TimeParameterizer, PeriodicDofsUnwrapTheShortWay) {
  const TimeParameterizer law = TimeParameterizer::with_default_limits(1);
  const auto t = law.parameterize(JointPath({{3.0f}, {-3.0f}}), kPeriodic);
  EXPECT_FLOAT_EQ(t.points()[1].positions[0], 3.0f + (kTwoPi - 6.0f));
  // Angles accumulate past π instead of jumping back.
  const auto turns = law.parameterize(JointPath({{3.0f}, {-3.0f}, {-2.5f}}), kPeriodic);
  EXPECT_FLOAT_EQ(turns.points()[2].positions[0], -2.5f + kTwoPi);
  EXPECT_FLOAT_EQ(law.parameterize(JointPath({{3.0f}, {-3.0f}}), kHinge).points()[1].positions[0], -3.0f);
}

TEST(TimeParameterizer, EverySegmentRespectsTheLimits) {
  const JointSpace space({{-2, 2, false}, {-kPi, kPi, true}, {-1, 1, false}});
  const TimeParameterizer law{{1.5f, 0.0f, 0.7f}, {4.0f, 3.0f, std::nanf("")}};
  PlanningRng rng = PlanningRng::seed_from(5);
  std::vector<std::vector<float>> waypoints;
  for (int k = 0; k < 40; ++k) {
    std::vector<float> q(3);
    space.sample_uniform(q, rng);
    waypoints.push_back(q);
  }
  const auto t = law.parameterize(JointPath(waypoints), space);
  ASSERT_EQ(t.points().size(), waypoints.size());
  for (std::size_t k = 1; k < t.points().size(); ++k) {
    const float dt = t.points()[k].time - t.points()[k - 1].time;
    for (std::size_t j = 0; j < 3; ++j) {
      const float dq = std::abs(t.points()[k].positions[j] - t.points()[k - 1].positions[j]);
      const float slack = 1e-5f * (1.0f + dq);
      if (law.max_velocities[j] > 0.0f) {
        EXPECT_LE(dq, law.max_velocities[j] * dt + slack);
      }
      if (law.max_accelerations[j] > 0.0f) {
        EXPECT_LE(dq, law.max_accelerations[j] * dt * dt / 2.0f + slack);
      }
      if (j == 1) {
        EXPECT_LE(dq, kPi + 1e-6f);
      }
    }
  }
}

TEST(TimeParameterizer, Faults) {
  const TimeParameterizer law = TimeParameterizer::with_default_limits(1);
  try {
    law.parameterize(JointPath(std::vector<std::vector<float>>{}), kHinge);
    ADD_FAILURE();
  } catch (const tarven_utils::Fault& f) {
    EXPECT_EQ(f.message(), "cannot parameterize an empty path");
  }
  const JointSpace two({{-1, 1, false}, {-1, 1, false}});
  const std::vector<std::pair<TimeParameterizer, std::string>> cases{
      {TimeParameterizer{{1.0f}, {1.0f, 1.0f}}, "max_velocities length must match number of DOFs"},
      {TimeParameterizer{{1.0f, 1.0f}, {1.0f}}, "max_accelerations length must match number of DOFs"},
      {TimeParameterizer{{1.0f}, {1.0f}}, "max_velocities length must match number of DOFs"},
  };
  for (const auto& [bad, text] : cases) {
    try {
      bad.parameterize(JointPath({{0, 0}, {1, 1}}), two);
      ADD_FAILURE() << text;
    } catch (const tarven_utils::Fault& f) {
      EXPECT_NE(f.message().find(text), std::string::npos) << f.message();
      EXPECT_NE(f.message().find("left: 1"), std::string::npos) << f.message();
      EXPECT_NE(f.message().find("right: 2"), std::string::npos) << f.message();
    }
  }
}

}  // namespace
