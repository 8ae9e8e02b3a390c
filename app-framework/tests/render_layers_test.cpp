#include <gtest/gtest.h>

#include "app_framework/render/frustum.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/render_layers.hpp"

namespace {

using namespace app_framework::render;

TEST(RenderLayers, LayersGrowPastOneWordAndIntersectOnlyWhenTheyShareALayer) {
  EXPECT_EQ(RenderLayers().layers(), std::vector<std::size_t>{0});
  EXPECT_TRUE(RenderLayers::none().layers().empty());
  const RenderLayers far = RenderLayers::layer(8).with(130);
  EXPECT_EQ(far.layers(), (std::vector<std::size_t>{8, 130}));
  EXPECT_TRUE(far.contains(130));
  EXPECT_FALSE(far.contains(129));
  EXPECT_FALSE(far.contains(100000));
  EXPECT_TRUE(far.intersects(RenderLayers::layer(130)));
  EXPECT_FALSE(far.intersects(RenderLayers()));
  EXPECT_FALSE(RenderLayers::none().intersects(RenderLayers()));
  EXPECT_EQ(far.without(130), RenderLayers::layer(8)) << "trailing empty words are dropped";
  EXPECT_EQ(RenderLayers::from_layers({0}), RenderLayers());
}

TEST(Frustum, ABoxIsOutsideOnlyWhenItLiesWhollyBeyondOnePlane) {
  // The camera at the origin looks down −Z, 90° vertical field, square, near 0.1, far 10.
  const Eigen::Matrix4f clip = Projection{PerspectiveProjection{1.5707964f, 0.1f, 10.0f}}.clip_from_view(1, 1);
  const Frustum frustum = Frustum::from_clip_from_world(clip, Eigen::Vector3f::Zero(), -Eigen::Vector3f::UnitZ(), 10.0f);
  const Eigen::Vector3f half(0.5f, 0.5f, 0.5f);
  auto at = [](float x, float y, float z) { return Eigen::Affine3f(Eigen::Translation3f(x, y, z)); };
  struct Case {
    Eigen::Affine3f pose;
    bool inside;
  };
  const std::vector<Case> cases{{at(0, 0, -5), true},   {at(0, 0, 5), false},   {at(0, 0, -10.4f), true},
                                {at(0, 0, -10.6f), false}, {at(5.6f, 0, -5), true}, {at(5.6f, 0, -4), false},
                                {at(0, -6.5f, -5), false}};
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(frustum.intersects_obb(Eigen::Vector3f::Zero(), half, cases[i].pose), cases[i].inside) << "case " << i;
}

}  // namespace
