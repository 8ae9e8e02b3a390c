// A lidar cloud into the point renderer's vertices: which points are drawn, the colour
// ramp over the colour distance or the cut-off, and the revision.

#include "tarvenapp/lidar_point_cloud/fill_cloud.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tarvenapp/lidar_point_cloud/render_lidar_points.hpp"

namespace tarvenapp::lidar_point_cloud {

using tarvensim::lidar::LidarCloud;
namespace fill_cloud_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The position (1, 2, 3) lies about 3.74 from the origin, whatever distance is passed. A colour
// computed from the position instead of the stored distance would therefore fail the rows.
LidarCloud one_hit(float distance, float cutoff) {
  LidarCloud cloud;
  cloud.points = {{{1, 2, 3}, distance, true}};
  cloud.max_distance = cutoff;
  return cloud;
}

// One point of the ramp. The range D is the smaller of colour distance and cut-off, and a NaN
// colour distance leaves the cut-off alone. For distance 5, colour distance 50 and cut-off 10, D =
// 10, t = 0.5 and s = 1.5, which gives (0.5, 0.975, 0.425). Past D the colour stays at the last
// stop (1, 0.05, 0).
struct RampCase {
  const char* name;
  float distance;
  float color_distance;
  float cutoff;
  Eigen::Vector3f color;
};

class RampColour : public testing::TestWithParam<RampCase> {};

TEST_P(RampColour, OfAHit) {
  point_render::PointCloud target;
  fill_cloud(false, one_hit(GetParam().distance, GetParam().cutoff), target, 3.0f, GetParam().color_distance);
  ASSERT_EQ(target.points.size(), 1u);
  const auto& c = target.points[0].color;
  EXPECT_NEAR(c[0], GetParam().color.x(), 1e-6f);
  EXPECT_NEAR(c[1], GetParam().color.y(), 1e-6f);
  EXPECT_NEAR(c[2], GetParam().color.z(), 1e-6f);
  // Alpha is compared exactly, as it is the constant 1 and takes no part in the blending.
  EXPECT_EQ(c[3], 1.0f);
}

// t = d / D, s = 3t: half way, s = 1.5 lies half between stops 1 (0, 1, 0.85) and 2 (1, 0.95, 0).
INSTANTIATE_TEST_SUITE_P(
    Distances, RampColour,
    testing::Values(RampCase{"AtZero", 0.0f, 50.0f, 100.0f, {0.0f, 0.25f, 1.0f}},
                    RampCase{"AtHalfTheColourDistance", 25.0f, 50.0f, 100.0f, {0.5f, 0.975f, 0.425f}},
                    RampCase{"AtTheColourDistance", 50.0f, 50.0f, 100.0f, {1.0f, 0.05f, 0.0f}},
                    RampCase{"PastTheColourDistance", 80.0f, 50.0f, 100.0f, {1.0f, 0.05f, 0.0f}},
                    RampCase{"AtOneThird", 10.0f, 30.0f, 100.0f, {0.0f, 1.0f, 0.85f}},
                    RampCase{"AtTenWithCutOffTenNormalisedByTheCutOff", 10.0f, 50.0f, 10.0f, {1.0f, 0.05f, 0.0f}},
                    RampCase{"AtFiveWithCutOffTenHalfWay", 5.0f, 50.0f, 10.0f, {0.5f, 0.975f, 0.425f}},
                    RampCase{"ANaNColourDistanceIsIgnored", 5.0f, kNaN, 10.0f, {0.5f, 0.975f, 0.425f}},
                    RampCase{"AZeroRangeMakesEveryPositiveDistanceRed", 1e-3f, 0.0f, 10.0f, {1.0f, 0.05f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillCloud, DrawsTheHitsAloneUnlessMissesAreShownEachAtItsPositionAndSize) {
  LidarCloud cloud;
  cloud.max_distance = 10.0f;
  // The miss sits between the two hits, so the test sees both that it is skipped and that the
  // points keep their order. Its distance equals the cut-off.
  cloud.points = {{{1, 2, 3}, 2.0f, true}, {{0, 0, 10}, 10.0f, false}, {{4, 5, 6}, 7.0f, true}};
  point_render::PointCloud target;
  fill_cloud(false, cloud, target, 6.5f, 50.0f);
  ASSERT_EQ(target.points.size(), 2u);
  EXPECT_EQ(target.points[0].position_size, (std::array<float, 4>{1, 2, 3, 6.5f}));
  EXPECT_EQ(target.points[1].position_size, (std::array<float, 4>{4, 5, 6, 6.5f}));

  // The target still holds the two points of the first call; 3 and not 5 afterwards shows that it
  // was emptied first.
  fill_cloud(true, cloud, target, 6.5f, 50.0f);
  ASSERT_EQ(target.points.size(), 3u) << "refilled, not appended";
  EXPECT_EQ(target.points[1].position_size, (std::array<float, 4>{0, 0, 10, 6.5f}));
  const auto& red = target.points[1].color;
  EXPECT_NEAR(red[1], 0.05f, 1e-6f) << "a miss at the cut-off: red";
  EXPECT_EQ(red[0], 1.0f);
  EXPECT_EQ(red[3], 1.0f);
}

TEST(FillCloud, AdvancesTheRevisionByOneAndWrapsPastItsMaximumToOne) {
  point_render::PointCloud target;
  const LidarCloud cloud = one_hit(1.0f, 10.0f);
  // Adding one to the largest value would wrap to 0, so the last pair expects 1: no fill leaves
  // the revision at 0, which keeps that value for a cloud not yet filled.
  for (const auto& [before, after] : {std::pair<std::uint64_t, std::uint64_t>{0, 1},
                                      {41, 42},
                                      {std::numeric_limits<std::uint64_t>::max(), 1}}) {
    target.revision = before;
    fill_cloud(false, cloud, target, 3.0f, 50.0f);
    EXPECT_EQ(target.revision, after) << before;
  }
}

TEST(RenderLidarPoints, SetReplacesEveryFieldAndClearResetsThemKeepingTheStorage) {
  RenderLidarPoints points;
  points.set(2, {4.0f, 6.0f}, {one_hit(1, 5), one_hit(2, 5)});
  EXPECT_EQ(points.world_index, 2u);
  EXPECT_EQ(points.point_size_override, 4.0f);
  EXPECT_EQ(points.max_color_distance_override, 6.0f);
  ASSERT_EQ(points.clouds.size(), 2u);

  // Empty overrides and a shorter list, so anything left over from the first call would show: an
  // old override or the second cloud.
  points.set(1, {}, {one_hit(3, 5)});
  EXPECT_EQ(points.world_index, 1u);
  EXPECT_FALSE(points.point_size_override);
  EXPECT_FALSE(points.max_color_distance_override);
  EXPECT_EQ(points.clouds, std::vector<LidarCloud>{one_hit(3, 5)});

  points.set(1, {4.0f, 6.0f}, {one_hit(1, 5), one_hit(2, 5)});
  // Taken while the list is full. Keeping the capacity lets a later refill of the same size reuse
  // the memory.
  const std::size_t capacity = points.clouds.capacity();
  points.clear();
  EXPECT_EQ(points.world_index, 0u);
  EXPECT_FALSE(points.point_size_override);
  EXPECT_FALSE(points.max_color_distance_override);
  EXPECT_TRUE(points.clouds.empty());
  EXPECT_EQ(points.clouds.capacity(), capacity);
}

}  // namespace fill_cloud_test
}  // namespace tarvenapp::lidar_point_cloud
