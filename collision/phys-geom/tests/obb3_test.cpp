#include "phys_geom/obb3.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using phys_geom::obb3::OrientedBoundingBox3;

TEST(OrientedBoundingBox3, IdentityRotationIsCentrePlusMinusHalfExtents) {
  const OrientedBoundingBox3 box{Eigen::Quaternionf::Identity(), {1, -2, 3}, {0.5f, 1.5f, 2}};
  const auto aabb = box.axis_aligned_bounding_box();
  EXPECT_EQ(aabb.min, Eigen::Vector3f(0.5f, -3.5f, 1));
  EXPECT_EQ(aabb.max, Eigen::Vector3f(1.5f, -0.5f, 5));
}

TEST(OrientedBoundingBox3, RotatedBoxReachesThroughAbsoluteRotation) {
  // A unit cube (half extents 1) turned 45° about z reaches √2 in x and y.
  const Eigen::Quaternionf q(Eigen::AngleAxisf(static_cast<float>(M_PI / 4), Eigen::Vector3f::UnitZ()));
  const auto aabb = OrientedBoundingBox3{q, {0, 0, 0}, {1, 1, 1}}.axis_aligned_bounding_box();
  const float r2 = std::sqrt(2.0f);
  EXPECT_TRUE(aabb.min.isApprox(Eigen::Vector3f(-r2, -r2, -1), 1e-6f));
  EXPECT_TRUE(aabb.max.isApprox(Eigen::Vector3f(r2, r2, 1), 1e-6f));

  // A 90° turn about x swaps the y and z reach; the centre is not rotated.
  const Eigen::Quaternionf qx(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitX()));
  const auto swapped = OrientedBoundingBox3{qx, {1, 2, 3}, {0.5f, 0.5f, 1.5f}}.axis_aligned_bounding_box();
  EXPECT_TRUE(swapped.min.isApprox(Eigen::Vector3f(0.5f, 0.5f, 2.5f), 1e-6f));
  EXPECT_TRUE(swapped.max.isApprox(Eigen::Vector3f(1.5f, 3.5f, 3.5f), 1e-6f));
}

}  // namespace
