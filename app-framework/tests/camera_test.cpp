#include <cmath>

#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/transform/visibility.hpp"

namespace app_framework_test {

using namespace app_framework::render;

namespace {

Eigen::Vector3f ndc(const Eigen::Matrix4f& clip_from_view, const Eigen::Vector3f& view_point) {
  const Eigen::Vector4f clip = clip_from_view * view_point.homogeneous();
  return clip.head<3>() / clip.w();
}

}  // namespace

TEST(Projection, PerspectiveHasReversedInfiniteDepthAndMapsTheFieldOfViewToTheEdges) {
  const Projection projection{PerspectiveProjection{1.2f, 0.5f, 50.0f}};
  const Eigen::Matrix4f m = projection.clip_from_view(200, 100);
  EXPECT_NEAR(ndc(m, {0, 0, -0.5f}).z(), 1.0f, 1e-6f);
  EXPECT_NEAR(ndc(m, {0, 0, -50.0f}).z(), 0.01f, 1e-6f) << "near / distance";
  EXPECT_GT(ndc(m, {0, 0, -1e30f}).z(), 0.0f);
  // A point on the top edge of the field of view at distance d: y = d·tan(fov/2).
  const float d = 7.0f, half = d * std::tan(0.6f);
  EXPECT_NEAR(ndc(m, {0, half, -d}).y(), 1.0f, 1e-5f);
  EXPECT_NEAR(ndc(m, {2 * half, 0, -d}).x(), 1.0f, 1e-5f);  // aspect 2
}

TEST(Projection, OrthographicSpansTheViewportTimesItsScale) {
  const Projection projection{OrthographicProjection{0.5f, 1.0f, 11.0f}};
  const Eigen::Matrix4f m = projection.clip_from_view(200, 100);
  EXPECT_NEAR(ndc(m, {50, -25, -1}).x(), 1.0f, 1e-6f);
  EXPECT_NEAR(ndc(m, {50, -25, -1}).y(), -1.0f, 1e-6f);
  EXPECT_NEAR(ndc(m, {0, 0, -1}).z(), 1.0f, 1e-6f) << "reversed: near is 1";
  EXPECT_NEAR(ndc(m, {0, 0, -11}).z(), 0.0f, 1e-6f);
}

// A head light hangs under its camera: the camera must be a visibility root, or the light
// would never become visible and never light anything.
TEST(Camera, WhatHangsUnderACameraInheritsItsVisibility) {
  app_framework::ecs::World world;
  const auto camera = world.spawn(Camera{});
  const auto light = world.spawn(app_framework::transform::Visibility{}, app_framework::transform::ChildOf{camera});
  app_framework::transform::propagate_visibility(world);
  ASSERT_NE(world.get<app_framework::transform::InheritedVisibility>(camera), nullptr);
  EXPECT_TRUE(world.get<app_framework::transform::InheritedVisibility>(light)->visible);
}

}  // namespace app_framework_test
