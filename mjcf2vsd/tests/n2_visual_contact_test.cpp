/*
 * Checks two independent compile steps: visual sections into a pair of render settings and free
 * camera, and contact sections into pairs of links that must not collide. Settings come from the
 * last visual section, with fallbacks for whatever is not written and limits on values outside
 * their range. Probes and contact excludes are instead collected over the sections in document
 * order.
 */
#include "mjcf2vsd/compile/contact.hpp"
#include "mjcf2vsd/compile/visual.hpp"

#include <gtest/gtest.h>

namespace {

namespace model = mjcf_parser::model;
namespace visuals = velkora_scene_descriptor::visuals;

TEST(VisualCompile, DefaultsWithoutASection) {
  // An empty list is valid input and must give a complete set of fallback values.
  const auto [visual, camera] = mjcf2vsd::compile::visual::compile({});
  EXPECT_EQ(visual.fog_start, 5000.0f);
  EXPECT_EQ(visual.fog_end, 5000.0f);
  EXPECT_EQ(visual.z_near, 0.01f);
  EXPECT_EQ(visual.z_far, 50.0f);
  EXPECT_EQ(visual.dir_shadow_size, 1024u);
  EXPECT_EQ(visual.point_shadow_size, 512u);
  EXPECT_EQ(visual.env_map_intensity, 1000.0f);
  EXPECT_EQ(visual.ambient_light, (visuals::AmbientLight{1000.0f, {0.1f, 0.1f, 0.1f}}));
  EXPECT_EQ(visual.head_light, (visuals::HeadLight{1000.0f, {0.4f, 0.4f, 0.4f}}));
  EXPECT_EQ(visual.tonemapping.method, visuals::ToneMappingMethod::None_);
  EXPECT_EQ(visual.sensor.lidar_point_cloud, (visuals::LidarPointCloudVisual{3.0f, 50.0f}));
  EXPECT_EQ(visual.haze, std::nullopt);
  EXPECT_FALSE(visual.ssao);
  EXPECT_EQ(camera, (visuals::FreeCamera{false, 45.0f, 90.0f, -45.0f}));
}

TEST(VisualCompile, HeadlightAndMaps) {
  model::Visual v;
  v.head_light.active = 0;
  // While the headlight is inactive its written colour has no effect, so the fallback of 0.4 per
  // channel is expected instead of red.
  v.head_light.diffuse = {1, 0, 0};
  v.quality.dir_shadow_size = 2048;
  v.rgba.haze = std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f};
  v.tonemapping.method = model::ToneMappingMethod::Aces;
  v.global.orthographic = true;
  v.global.no_frustum_cull = true;
  auto [off, camera] = mjcf2vsd::compile::visual::compile({v});
  EXPECT_EQ(off.head_light.color, (std::array<float, 3>{0.4f, 0.4f, 0.4f}));
  EXPECT_EQ(off.dir_shadow_size, 2048u);
  EXPECT_EQ(off.haze, v.rgba.haze);
  EXPECT_EQ(off.tonemapping.method, visuals::ToneMappingMethod::Aces);
  EXPECT_TRUE(off.no_frustum_cull);
  EXPECT_TRUE(camera.orthographic);
  // The same section is compiled again with the light switched on. Now the diffuse value becomes
  // the headlight colour and the ambient value goes to the separate ambient light.
  v.head_light.active = 1;
  v.head_light.ambient = {0.2f, 0.2f, 0.2f};
  const auto on = mjcf2vsd::compile::visual::compile({v}).first;
  EXPECT_EQ(on.head_light.color, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(on.ambient_light.color, (std::array<float, 3>{0.2f, 0.2f, 0.2f}));
}

TEST(VisualCompile, ScreenSpaceEffectLimits) {
  struct Case {
    bool ssao, ssgi_active;
    std::uint32_t scale, rays, rrays;
    float thickness;
    bool ssao_out;
    std::uint32_t scale_out, rays_out, rrays_out;
    float thickness_out;
  };
  // The first row asks for both effects, and ssao gives way to ssgi. Ray counts are clamped to
  // 1..16 and 32..512, thickness to 0..10: 100 rays become 16 and 1000 become 512. The resolution
  // scale is not clamped but replaced: 3 and 16 both fall back to 2, while 8 is kept.
  const Case cases[] = {
      {true, true, 3, 0, 10, -1.0f, false, 2, 1, 32, 0.0f},
      {true, false, 8, 100, 1000, 20.0f, true, 8, 16, 512, 10.0f},
      {false, false, 16, 5, 64, 0.5f, false, 2, 5, 64, 0.5f},
  };
  for (const auto& c : cases) {
    model::Visual v;
    v.ssao.active = c.ssao;
    v.ssgi.active = c.ssgi_active;
    v.ssgi.resolution_scale = c.scale;
    v.ssgi.ray_count = c.rays;
    v.ssgi.r_ray_count = c.rrays;
    v.ssgi.thickness = c.thickness;
    // These three values are out of range in each row, including the one with ssgi off, so the
    // limits apply whether or not the effect is active.
    v.ssgi.step_count = 0;
    v.ssgi.intensity = -3.0f;
    v.ssgi.gi_denoise_offset = 9;
    const auto out = mjcf2vsd::compile::visual::compile({v}).first;
    EXPECT_EQ(out.ssao, c.ssao_out);
    EXPECT_EQ(out.ssgi.active, c.ssgi_active);
    EXPECT_EQ(out.ssgi.resolution_scale, c.scale_out);
    EXPECT_EQ(out.ssgi.ray_count, c.rays_out);
    EXPECT_EQ(out.ssgi.r_ray_count, c.rrays_out);
    EXPECT_EQ(out.ssgi.thickness, c.thickness_out);
    EXPECT_EQ(out.ssgi.step_count, 1u);
    EXPECT_EQ(out.ssgi.intensity, 0.0f);
    EXPECT_EQ(out.ssgi.gi_denoise_offset, 3u);
  }
}

TEST(VisualCompile, LastSectionDecidesAndProbesAccumulate) {
  model::Visual first, second;
  // This value must be lost. The last section replaces the earlier one as a whole, including
  // attributes it does not write, so fovy returns to the fallback of 45 instead of being merged in
  // as 60.
  first.global.fovy = 60;
  // Probes are the exception and are kept from both sections. Each probe omits one of its two
  // vectors, showing that the first falls back to zeros and the second to ones.
  first.probes.push_back(model::Probe{"sky", std::array<float, 3>{1, 2, 3}, {}});
  second.probes.push_back(model::Probe{{}, {}, std::array<float, 3>{2, 2, 2}});
  const auto [visual, camera] = mjcf2vsd::compile::visual::compile({first, second});
  EXPECT_EQ(camera.fovy, 45.0f);
  ASSERT_EQ(visual.probes.size(), 2u);
  EXPECT_EQ(visual.probes[0], (visuals::Probe{"sky", {1, 2, 3}, {1, 1, 1}}));
  EXPECT_EQ(visual.probes[1], (visuals::Probe{std::nullopt, {0, 0, 0}, {2, 2, 2}}));
}

// Two sections are used to show that their excludes are joined in order. The optional name of an
// exclude is dropped, and the two link names keep their written order.
TEST(ContactCompile, ExcludesInDocumentOrder) {
  EXPECT_TRUE(mjcf2vsd::compile::contact::compile({}).link_pairs.empty());
  model::Contact first, second;
  first.exclude.push_back(model::Exclude{"x", "a", "b", ""});
  second.exclude.push_back(model::Exclude{{}, "c", "d", ""});
  const auto out = mjcf2vsd::compile::contact::compile({first, second});
  ASSERT_EQ(out.link_pairs.size(), 2u);
  EXPECT_EQ(out.link_pairs[0], (std::array<std::string, 2>{"a", "b"}));
  EXPECT_EQ(out.link_pairs[1], (std::array<std::string, 2>{"c", "d"}));
}

}  // namespace
