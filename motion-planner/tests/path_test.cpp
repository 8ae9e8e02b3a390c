#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/path.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using motion_planner::path::JointPath;
using motion_planner::state_space::JointSpace;
using motion_planner::state_space::kPi;
using motion_planner::state_space::kTwoPi;

std::string fault_of(const std::vector<std::vector<float>>& points) {
  try {
    JointPath path(points);
  } catch (const tarven_utils::Fault& f) {
    return f.message();
  }
  return "";
}

TEST(JointPath, StoresWaypointsRowByRow) {
  const JointPath path({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(path.dim, 3u);
  EXPECT_EQ(path.num_waypoints(), 2u);
  EXPECT_EQ(path.waypoints, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  const auto second = path.waypoint(1);
  EXPECT_EQ(std::vector<float>(second.begin(), second.end()), (std::vector<float>{4, 5, 6}));
  EXPECT_THROW(path.waypoint(2), tarven_utils::Fault);
}

TEST(JointPath, ConstructionFaults) {
  EXPECT_EQ(fault_of({{}, {}}), "non-empty JointPath requires dim > 0");
  EXPECT_EQ(fault_of({{1, 2, 3}, {1, 2}}), "all JointPath waypoints must have the same dimensionality");
  EXPECT_EQ(fault_of({{1}, {1, 2}}), "all JointPath waypoints must have the same dimensionality");
}

TEST(JointPath, LengthsSumWrappedDistances) {
  const JointSpace space({{-kPi, kPi, true}, {-1, 1, false}});
  const JointPath empty(std::vector<std::vector<float>>{});
  EXPECT_EQ(empty.dim, 0u);
  EXPECT_EQ(empty.num_waypoints(), 0u);
  EXPECT_EQ(empty.length(space), 0.0f);
  EXPECT_EQ(JointPath({{0.5f, 0.5f}}).length(space), 0.0f);

  const JointPath path({{3.0f, 0.0f}, {-3.0f, 0.0f}, {-3.0f, 0.3f}, {-3.0f, -0.1f}});
  const std::vector<float> segments = path.segment_lengths(space);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_FLOAT_EQ(segments[0], kTwoPi - 6.0f);
  EXPECT_FLOAT_EQ(segments[1], 0.3f);
  EXPECT_FLOAT_EQ(segments[2], 0.4f);
  EXPECT_FLOAT_EQ(path.length(space), (kTwoPi - 6.0f) + 0.7f);
}

TEST(JointPath, LengthUsesTheSharedCoordinates) {
  // A one-coordinate space measures only the first coordinate of each waypoint.
  const JointSpace space({{-1, 1, false}});
  EXPECT_FLOAT_EQ(JointPath({{0, 0}, {1, 5}}).length(space), 1.0f);
}

}  // namespace
