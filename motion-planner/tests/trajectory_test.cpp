#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/trajectory.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using motion_planner::trajectory::JointTrajectory;
using Points = std::vector<std::pair<float, std::vector<float>>>;

/// 0 → 2 over [0, 1], then 2 → 1 over [1, 3]; a second DOF at rest.
JointTrajectory bent() { return JointTrajectory(Points{{0.0f, {0.0f, 5.0f}}, {1.0f, {2.0f, 5.0f}}, {3.0f, {1.0f, 5.0f}}}); }

std::string fault_of(auto&& call) {
  try {
    call();
  } catch (const tarven_utils::Fault& f) {
    return f.message();
  }
  return "";
}

TEST(JointTrajectory, ConstructionFaults) {
  EXPECT_EQ(fault_of([] { JointTrajectory(Points{{0.0f, {1.0f}}}); }), "trajectory must have at least two points");
  EXPECT_EQ(fault_of([] { JointTrajectory(Points{{0.5f, {1.0f}}, {0.5f, {2.0f}}}); }),
            "time stamps must be strictly increasing");
  EXPECT_EQ(fault_of([] { JointTrajectory(Points{{0.0f, {1.0f}}, {std::nanf(""), {2.0f}}}); }),
            "time stamps must be strictly increasing");
}

TEST(JointTrajectory, RecordsItsPoints) {
  const JointTrajectory t = bent();
  EXPECT_EQ(t.dim(), 2u);
  EXPECT_EQ(t.duration(), 3.0f);
  EXPECT_EQ(t.point_positions(), (std::vector<std::vector<float>>{{0, 5}, {2, 5}, {1, 5}}));
}

TEST(JointTrajectory, SegmentLookup) {
  const JointTrajectory t = bent();
  const std::vector<std::tuple<float, std::uint64_t, float>> cases{
      {-1.0f, 0, 0.0f}, {0.0f, 0, 0.0f}, {0.25f, 0, 0.25f}, {1.0f, 0, 1.0f},
      {2.0f, 1, 0.5f},  {3.0f, 1, 1.0f}, {9.0f, 1, 1.0f},
  };
  for (const auto& [time, segment, fraction] : cases) {
    SCOPED_TRACE(time);
    const auto [i, f] = t.find_segment(time);
    EXPECT_EQ(i, segment);
    EXPECT_FLOAT_EQ(f, fraction);
  }
}

TEST(JointTrajectory, PositionsAreLinearAndVelocitiesPiecewiseConstant) {
  const JointTrajectory t = bent();
  std::vector<float> q(2), v(2);
  const std::vector<std::tuple<float, float, float>> cases{
      // time, position, velocity of DOF 0
      {-5.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}, {0.5f, 1.0f, 2.0f},
      // On the interior point: its own position, the velocity of the segment ending there.
      {1.0f, 2.0f, 2.0f}, {2.0f, 1.5f, -0.5f}, {3.0f, 1.0f, -0.5f}, {7.0f, 1.0f, -0.5f},
  };
  for (const auto& [time, position, velocity] : cases) {
    SCOPED_TRACE(time);
    t.position_at(time, q);
    t.velocity_at(time, v);
    EXPECT_FLOAT_EQ(q[0], position);
    EXPECT_EQ(q[1], 5.0f);
    EXPECT_FLOAT_EQ(v[0], velocity);
    EXPECT_EQ(v[1], 0.0f);
  }
  t.position_at(std::nanf(""), q);
  EXPECT_TRUE(std::isnan(q[0]));
  // The caller's buffer decides how many DOFs are written; a longer one than a point faults.
  std::vector<float> one(1, -1.0f);
  t.position_at(0.5f, one);
  EXPECT_FLOAT_EQ(one[0], 1.0f);
  std::vector<float> three(3);
  EXPECT_THROW(t.position_at(0.5f, three), tarven_utils::Fault);
}

TEST(JointTrajectory, SamplingSpreadsSamplesUniformly) {
  const JointTrajectory t(Points{{0.0f, {0.0f}}, {1.0f, {1.0f}}});
  const auto eleven = t.sample_positions(0.1f, 4096);
  ASSERT_EQ(eleven.size(), 11u);
  for (std::size_t k = 0; k < 11; ++k) EXPECT_NEAR(eleven[k][0], 0.1f * static_cast<float>(k), 1e-6f);
  EXPECT_EQ(eleven.back()[0], 1.0f);

  const auto five = t.sample_positions(0.1f, 5);
  ASSERT_EQ(five.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(five[k][0], 0.25f * static_cast<float>(k));

  EXPECT_EQ(t.sample_positions(5.0f, 100).size(), 2u);
  EXPECT_EQ(t.sample_positions(0.001f, 2).size(), 2u);
  EXPECT_EQ(t.sample_positions(std::numeric_limits<float>::denorm_min(), 3).size(), 3u);
  EXPECT_EQ(t.sample_positions(0.3f, 4096).size(), 5u);  // ceil(1 / 0.3) = 4 steps
}

TEST(JointTrajectory, ShortTrajectoriesSampleTheirEnds) {
  const JointTrajectory t(Points{{0.0f, {0.0f}}, {1e-7f, {3.0f}}});
  for (const float dt : {1e-9f, 0.1f, 10.0f}) {
    EXPECT_EQ(t.sample_positions(dt, 4096), (std::vector<std::vector<float>>{{0.0f}, {3.0f}}));
  }
}

TEST(JointTrajectory, OneSamplePairsTheFirstPositionWithTheLastVelocity) {
  const JointTrajectory t = bent();
  const auto [positions, velocities] = t.sample_positions_and_velocities(0.5f, 1);
  EXPECT_EQ(positions, (std::vector<std::vector<float>>{{0.0f, 5.0f}}));
  ASSERT_EQ(velocities.size(), 1u);
  EXPECT_FLOAT_EQ(velocities[0][0], -0.5f);
}

TEST(JointTrajectory, VelocitySamplesFollowThePositionSamples) {
  const JointTrajectory t = bent();
  const auto [positions, velocities] = t.sample_positions_and_velocities(1.0f, 4096);
  ASSERT_EQ(positions.size(), 4u);
  ASSERT_EQ(velocities.size(), 4u);
  const std::vector<float> expected{2.0f, 2.0f, -0.5f, -0.5f};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(velocities[k][0], expected[k]);
}

TEST(JointTrajectory, SamplingArgumentFaults) {
  const JointTrajectory t = bent();
  for (const float dt : {0.0f, -0.1f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(fault_of([&] { t.sample_positions(dt, 10); }), "sample_dt must be finite and positive");
    EXPECT_EQ(fault_of([&] { t.sample_positions_and_velocities(dt, 0); }), "sample_dt must be finite and positive");
  }
  EXPECT_EQ(fault_of([&] { t.sample_positions(0.1f, 0); }), "max_points must be positive");
  EXPECT_EQ(fault_of([&] { t.sample_positions_and_velocities(0.1f, 0); }), "max_points must be positive");
}

}  // namespace
