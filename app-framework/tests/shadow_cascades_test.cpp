#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace app_framework;
using pbr::CascadeShadowConfigBuilder;

TEST(CascadeShadowConfig, TheFirstBoundIsAsGivenTheRestGrowGeometricallyToTheMaximumAndSlicesOverlap) {
  const pbr::CascadeShadowConfig config = CascadeShadowConfigBuilder{4, 0.01f, 150.0f, 10.0f, 0.2f}.build();
  ASSERT_EQ(config.bounds.size(), 4u);
  EXPECT_FLOAT_EQ(config.bounds[0], 10.0f);
  EXPECT_FLOAT_EQ(config.bounds[3], 150.0f);
  const float ratio = std::cbrt(15.0f);
  EXPECT_NEAR(config.bounds[1], 10.0f * ratio, 1e-4f);
  EXPECT_NEAR(config.bounds[2], 10.0f * ratio * ratio, 1e-3f);
  const auto slices = pbr::cascade_slices(config);
  ASSERT_EQ(slices.size(), 4u);
  EXPECT_FLOAT_EQ(slices[0].first, 0.01f);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(slices[i].first, 0.8f * config.bounds[i - 1]);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(slices[i].second, config.bounds[i]);
  // One cascade reaches the maximum; the default config has four.
  const auto one = CascadeShadowConfigBuilder{1, 0.1f, 40.0f, 5.0f, 0.2f}.build();
  EXPECT_EQ(one.bounds, std::vector<float>{40.0f});
  EXPECT_EQ(pbr::CascadeShadowConfig().bounds, CascadeShadowConfigBuilder{}.build().bounds);
  EXPECT_EQ(pbr::CascadeShadowConfig().bounds.size(), 4u);
}

TEST(CascadeShadowConfig, BuildersWhoseCountOverlapOrDistancesDoNotMakeSenseFault) {
  struct Case {
    CascadeShadowConfigBuilder builder;
    std::string message;
  };
  const std::vector<Case> cases{
      {{0, 0.1f, 100.0f, 5.0f, 0.2f}, "A directional light has 1 to 4 shadow cascades, not 0"},
      {{5, 0.1f, 100.0f, 5.0f, 0.2f}, "A directional light has 1 to 4 shadow cascades, not 5"},
      {{4, 0.1f, 100.0f, 5.0f, 1.0f}, "The cascade overlap proportion 1 is not in [0, 1)"},
      {{4, 0.1f, 100.0f, 5.0f, -0.1f}, "The cascade overlap proportion -0.1 is not in [0, 1)"},
      {{4, 6.0f, 100.0f, 5.0f, 0.2f}, "Cascade distances must grow: minimum 6, first far bound 5, maximum 100"},
      {{4, 0.1f, 4.0f, 5.0f, 0.2f}, "Cascade distances must grow: minimum 0.1, first far bound 5, maximum 4"},
      {{4, 0.1f, INFINITY, 5.0f, 0.2f}, "Cascade distances must grow: minimum 0.1, first far bound 5, maximum inf"},
  };
  for (const Case& c : cases) {
    try {
      c.builder.build();
      ADD_FAILURE() << "no fault for " << c.message;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(fault.message(), c.message);
    }
  }
}

TEST(CascadeShadowConfig, IsADirectionalLightsRequiredComponent) {
  ecs::World world;
  const ecs::Entity light = world.spawn(pbr::DirectionalLight{});
  ASSERT_TRUE(world.has<pbr::CascadeShadowConfig>(light));
  EXPECT_EQ(world.get<pbr::CascadeShadowConfig>(light)->bounds, CascadeShadowConfigBuilder{}.build().bounds);
}

// Each cascade's box holds its whole frustum slice (and the casters above it) inside
// clip x, y ∈ [−1, 1] and depth ∈ [0, 1], for perspective and orthographic views in
// several poses and light directions; its centre sits on the texel grid.
TEST(FitCascades, EachBoxHoldsItsFrustumSliceAndTheCastersTowardsTheLight) {
  const pbr::CascadeShadowConfig config = CascadeShadowConfigBuilder{4, 0.1f, 60.0f, 4.0f, 0.2f}.build();
  const std::vector<render::Projection> projections{
      render::Projection{render::PerspectiveProjection{0.8f, 0.1f, 100.0f}},
      render::Projection{render::OrthographicProjection{0.1f, 0.0f, 80.0f}}};
  const std::vector<Eigen::Affine3f> views{
      Eigen::Affine3f(Eigen::Translation3f(0, 2, 5)),
      Eigen::Translation3f(3, 1, -2) * Eigen::AngleAxisf(0.7f, Eigen::Vector3f(0.3f, 1, 0.2f).normalized())};
  const std::vector<Eigen::Vector3f> light_directions{{0, -1, 0}, {0.4f, -1, 0.3f}, {1, -0.2f, 0}};
  const std::pair<Eigen::Vector3f, Eigen::Vector3f> casters{{-2, 0, -2}, {2, 30, 2}};
  const std::uint32_t size = 512;
  for (const render::Projection& projection : projections)
    for (const Eigen::Affine3f& world_from_view : views)
      for (const Eigen::Vector3f& direction : light_directions) {
        const Eigen::Quaternionf rotation = app_framework::transform::rotation_between(-Eigen::Vector3f::UnitZ(), direction.normalized());
        const Eigen::Matrix4f clip_from_view = projection.clip_from_view(160, 90);
        const auto cascades = pbr::fit_cascades(config, clip_from_view, world_from_view, rotation, size, casters);
        const auto slices = pbr::cascade_slices(config);
        ASSERT_EQ(cascades.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
          SCOPED_TRACE(i);
          EXPECT_FLOAT_EQ(cascades[i].far_bound, config.bounds[i]);
          const auto corners = pbr::frustum_slice_corners(clip_from_view, world_from_view, slices[i].first, slices[i].second);
          for (const Eigen::Vector3f& corner : corners) {
            // The corner really is at the slice's view distance.
            const float distance = -(world_from_view.inverse() * corner).z();
            EXPECT_TRUE(std::abs(distance - slices[i].first) < 1e-3f * slices[i].second ||
                        std::abs(distance - slices[i].second) < 1e-3f * slices[i].second);
            const Eigen::Vector4f clip = cascades[i].clip_from_world * corner.homogeneous();
            EXPECT_LE(clip.head<2>().cwiseAbs().maxCoeff(), 1.0f);
            EXPECT_GE(clip.z(), -1e-5f);
            EXPECT_LE(clip.z(), 1.0f + 1e-5f);
          }
          const Eigen::Vector4f top = cascades[i].clip_from_world * Eigen::Vector4f(0, 30, 0, 1);
          EXPECT_LE(top.z(), 1.0f + 1e-5f) << "a caster above the slice lies inside the box's depth";
          // Texel size: the box's side over the map size; the centre on whole texels.
          const float half = 1.0f / cascades[i].clip_from_world.row(0).head<3>().norm();
          EXPECT_NEAR(cascades[i].texel_size, 2.0f * half / size, 1e-6f * half);
          const float centre_in_texels = -cascades[i].clip_from_world(0, 3) * size / 2.0f;
          EXPECT_NEAR(centre_in_texels, std::round(centre_in_texels), 1e-2f);
        }
      }
}

TEST(FitCascades, AViewMovingByLessThanATexelAcrossTheLightKeepsItsFirstBox) {
  const pbr::CascadeShadowConfig config = CascadeShadowConfigBuilder{2, 0.1f, 20.0f, 4.0f, 0.2f}.build();
  const Eigen::Matrix4f clip_from_view = render::Projection{render::PerspectiveProjection{0.8f, 0.1f, 100.0f}}.clip_from_view(1, 1);
  const Eigen::Quaternionf down = app_framework::transform::rotation_between(-Eigen::Vector3f::UnitZ(), -Eigen::Vector3f::UnitY());
  const Eigen::Affine3f at(Eigen::Translation3f(0.0f, 3.0f, 0.0f));
  const auto before = pbr::fit_cascades(config, clip_from_view, at, down, 1024, std::nullopt);
  // A tenth of a texel sideways: the snapped box stays put (its clip of a fixed point is the same).
  const Eigen::Affine3f moved = Eigen::Translation3f(0.1f * before[0].texel_size, 0.0f, 0.0f) * at;
  const auto after = pbr::fit_cascades(config, clip_from_view, moved, down, 1024, std::nullopt);
  const Eigen::Vector4f p(0.3f, 0.0f, -1.0f, 1.0f);
  EXPECT_TRUE((before[0].clip_from_world * p).head<2>().isApprox((after[0].clip_from_world * p).head<2>(), 1e-5f));
}

}  // namespace
