/*
 * Spawns one light per call through the light spawner and checks the components that land on the
 * new child entity. The `spawn` helper records commands into a queue, applies them to the world
 * and returns the parent's last child, while `data_of` builds the input with fixed color,
 * transform and layer values that the assertions then look for. The cases cover spot, rect,
 * directional and point lights, the shadow switch and the optional tracking component. Worlds are
 * never shared between tests, so child counts and child order depend on nothing but the calls made
 * inside one test.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/spawn/light/spawn_light_children.hpp"

namespace render_toolkit::spawn::light {
namespace {

using namespace app_framework;
namespace vsd = velkora_scene_descriptor::visuals;

/// The one child `spawn_light_children` gives `parent` for `data`.
ecs::Entity spawn(ecs::World& world, ecs::Entity parent, const LightSpawnData& data) {
  // The spawner writes into `commands`, which records into `queue`; the world holds no child until
  // the queue is applied below. Reading the world any earlier would find no light.
  ecs::CommandQueue queue;
  ecs::Commands commands(world, queue);
  // The spawner hands back the commands of the parent, not those of the new child, so a caller can
  // go on chaining on the parent. That is why the child has to be looked up through `Children`.
  EXPECT_EQ(spawn_light_children(commands, commands.entity(parent), data).id(), parent);
  queue.apply(world);
  const auto* children = world.get<transform::Children>(parent);
  EXPECT_TRUE(children && !children->entities.empty());
  // Takes the last child, not the first: a test that spawns a second light under the same parent
  // needs the newer one back. A parent without `Children` gives a default entity after the failed
  // expectation above.
  return children ? children->entities.back() : ecs::Entity{};
}

// `track` is left unset here, and the spot light test relies on that when it expects no `Track`
// component. The color channels 0.5, 0.25 and 1.0 differ from one another, so a swapped channel
// would show up in a comparison.
LightSpawnData data_of(vsd::LightType kind, bool shadows = true) {
  LightSpawnData data;
  data.kind = std::move(kind);
  data.color = {0.5f, 0.25f, 1.0f, 1.0f};
  data.shadows = shadows;
  data.transform = transform::Transform::from_xyz(1, 2, 3);
  data.layers = render::RenderLayers::layer(9);
  return data;
}

TEST(SpawnLight, ASpotLightsDegreeConesBecomeRadians) {
  ecs::World world;
  const ecs::Entity body = world.spawn();
  vsd::SpotLight spot;
  // The input angles are in degrees: 45 must come out as π/4 and 30 as π/6. The two differ so that
  // exchanging the inner and the outer cone would fail.
  spot.value.outer_angle = 45.0f;
  spot.value.inner_angle = 30.0f;
  spot.value.intensity = 300.0f;
  spot.value.range = 7.0f;
  spot.value.shadow_map_near_z = 0.3f;
  const ecs::Entity light = spawn(world, body, data_of(spot));
  const auto* out = world.get<pbr::SpotLight>(light);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->outer_angle, std::numbers::pi_v<float> / 4, 1e-6f);
  EXPECT_NEAR(out->inner_angle, std::numbers::pi_v<float> / 6, 1e-6f);
  EXPECT_EQ(out->intensity, 300.0f);
  EXPECT_EQ(out->range, 7.0f);
  EXPECT_EQ(out->radius, 0.0f);
  EXPECT_EQ(out->shadow_map_near_z, 0.3f);
  // The color comes from the shared spawn data, not from the spot's own values, which is why the
  // test sets no color on `spot`.
  EXPECT_EQ(out->color, (render::LinearRgba{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_TRUE(out->shadows_enabled);
  EXPECT_EQ(out->shadow_depth_bias, 0.02f);
  EXPECT_EQ(out->shadow_normal_bias, 1.8f);
  EXPECT_EQ(world.get<transform::ChildOf>(light)->parent, body);
  EXPECT_EQ(world.get<transform::Transform>(light)->translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(*world.get<render::RenderLayers>(light), render::RenderLayers::layer(9));
  EXPECT_EQ(world.get<camera::Track>(light), nullptr) << "no tracking asked";
}

TEST(SpawnLight, ARectLightIsAWideSpotOfFivePiTimesItsIntensityWhateverItsSize) {
  // Both settings must give the same intensity although the width is 4, so neither the size nor
  // the normalize flag may enter the result. A new world per round keeps the two lights apart.
  for (const bool normalize : {false, true}) {
    ecs::World world;
    vsd::RectLight rect;
    rect.value.intensity = 100.0f;
    rect.value.width = 4.0f;
    rect.value.normalize = normalize;
    const ecs::Entity light = spawn(world, world.spawn(), data_of(rect));
    const auto* out = world.get<pbr::SpotLight>(light);
    ASSERT_NE(out, nullptr);
    // 5π × 100 is about 1570.796, which lies within 0.01 of the number here. The cone angles below
    // are 85 and 80 degrees in radians.
    EXPECT_NEAR(out->intensity, 1570.8f, 0.01f) << "normalize " << normalize;
    EXPECT_NEAR(out->outer_angle, 1.48353f, 1e-5f);
    EXPECT_NEAR(out->inner_angle, 1.39626f, 1e-5f);
  }
}

TEST(SpawnLight, ADirectionalLightsCascadesEndAt150AndAPointLightKeepsItsValues) {
  ecs::World world;
  const ecs::Entity root = world.spawn();
  vsd::DirectionalLight sun;
  sun.value.illuminance = 2000.0f;
  const ecs::Entity directional = spawn(world, root, data_of(sun));
  ASSERT_NE(world.get<pbr::DirectionalLight>(directional), nullptr);
  EXPECT_EQ(world.get<pbr::DirectionalLight>(directional)->illuminance, 2000.0f);
  const auto& cascades = *world.get<pbr::CascadeShadowConfig>(directional);
  ASSERT_EQ(cascades.bounds.size(), 4u);
  // Four cascades run from a first far bound of 10 to a last one of 150. The last bound is
  // compared with a tolerance of a few float steps, the first one exactly.
  EXPECT_EQ(cascades.bounds.front(), 10.0f);
  EXPECT_FLOAT_EQ(cascades.bounds.back(), 150.0f);
  EXPECT_EQ(cascades.minimum_distance, 0.01f);
  EXPECT_EQ(cascades.overlap_proportion, 0.2f);

  vsd::PointLight bulb;
  bulb.value.intensity = 800.0f;
  bulb.value.radius = 0.1f;
  bulb.value.range = 12.0f;
  bulb.value.shadow_map_near_z = 0.05f;
  // Shares `root` with the directional light, so this lookup depends on the helper returning the
  // newest child.
  const ecs::Entity point = spawn(world, root, data_of(bulb));
  const auto* out = world.get<pbr::PointLight>(point);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->intensity, 800.0f);
  EXPECT_EQ(out->radius, 0.1f);
  EXPECT_EQ(out->range, 12.0f);
  EXPECT_EQ(out->shadow_map_near_z, 0.05f);
  EXPECT_EQ(out->shadow_depth_bias, 0.08f);
  EXPECT_EQ(out->shadow_normal_bias, 0.6f);
}

TEST(SpawnLight, WithTheShadowSwitchOffNoLightHasShadowMaps) {
  ecs::World world;
  const ecs::Entity root = world.spawn();
  // The rect light has no component of its own among those checked below; it counts as a spot
  // light.
  const vsd::LightType kinds[] = {vsd::DirectionalLight{}, vsd::SpotLight{}, vsd::PointLight{}, vsd::RectLight{}};
  for (const auto& kind : kinds) spawn(world, root, data_of(kind, false));
  int lights = 0;
  for (ecs::Entity child : world.get<transform::Children>(root)->entities) {
    const auto* directional = world.get<pbr::DirectionalLight>(child);
    const auto* spot = world.get<pbr::SpotLight>(child);
    const auto* point = world.get<pbr::PointLight>(child);
    // Each pointer test adds 0 or 1. The total of 4 matters because the three checks below also
    // pass on a null pointer: without the count, a child with no light at all would go unnoticed.
    lights += (directional != nullptr) + (spot != nullptr) + (point != nullptr);
    EXPECT_FALSE(directional && directional->shadows_enabled);
    EXPECT_FALSE(spot && spot->shadows_enabled);
    EXPECT_FALSE(point && point->shadows_enabled);
  }
  EXPECT_EQ(lights, 4);
}

TEST(SpawnLight, ATrackingLightCarriesItsTrack) {
  ecs::World world;
  const ecs::Entity root = world.spawn();
  const ecs::Entity body = world.spawn();
  LightSpawnData data = data_of(vsd::PointLight{});
  // The tracked entity is `body` while the light hangs under `root`. Keeping the two apart proves
  // that tracking an entity does not change the parent.
  data.track = camera::Track{std::nullopt, body, Eigen::Vector3f(0, 1, 0), 0.0f, 0.0f, true};
  const ecs::Entity light = spawn(world, root, data);
  ASSERT_NE(world.get<camera::Track>(light), nullptr);
  EXPECT_EQ(*world.get<camera::Track>(light), *data.track);
  EXPECT_EQ(world.get<transform::ChildOf>(light)->parent, root);
}

}  // namespace
}  // namespace render_toolkit::spawn::light
