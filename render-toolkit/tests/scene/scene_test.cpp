/*
 * Tests parts of the scene layer that share no state with each other. MaterialBinding picks a
 * material handle by world index, VisualConfig brings settings from a scene into range,
 * DespawnAllScenes clears a world, and SceneMeta brings the components its children depend on. The
 * binding tests need an app with an asset server; the others work on plain values or on a bare
 * ecs::World.
 */
#include <limits>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/propagate.hpp"
#include "render_toolkit/scene/despawn_all_scenes.hpp"
#include "render_toolkit/scene/material_binding.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace render_toolkit::scene {
namespace {

using namespace app_framework;
using shader::BoxedMaterialHandle;

class MaterialBindingTest : public ::testing::Test {
protected:
  // StandardMaterial is registered as an asset type after the asset plug-in is in, so that
  // material() can add materials to the server.
  MaterialBindingTest() {
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
    asset::init_asset<pbr::StandardMaterial>(app);
  }
  // The materials have equal content, but a call adds a new one with its own id, so the tests can
  // recognise a handle by its id.
  std::unique_ptr<BoxedMaterialHandle> material() {
    return shader::add_boxed_material(app.world().resource<asset::AssetServer>(),
                                      shader::make_boxed_material(pbr::StandardMaterial{}));
  }
  app::App app;
};

TEST_F(MaterialBindingTest, SharedGivesItsMaterialToEveryWorld) {
  auto handle = material();
  // Read before the handle is moved into the binding, because the pointer is null afterwards.
  const auto id = handle->id();
  const MaterialBinding binding = MaterialBinding::shared(std::move(handle));
  for (const std::size_t world : {0u, 1u, 100u}) EXPECT_EQ(binding.resolve(world)->id(), id);
}

TEST_F(MaterialBindingTest, PerWorldPicksByIndexAndFallsBackToTheFirstWithAnErrorEachCall) {
  std::vector<std::unique_ptr<BoxedMaterialHandle>> handles;
  // Handles are unique_ptrs and cannot be copied out of an initializer list, so they are pushed
  // one by one.
  handles.push_back(material());
  handles.push_back(material());
  const auto first = handles[0]->id();
  const auto second = handles[1]->id();
  const MaterialBinding binding = MaterialBinding::per_world(std::move(handles));
  EXPECT_EQ(binding.resolve(0)->id(), first);
  EXPECT_EQ(binding.resolve(1)->id(), second);
  // Starts after the lookups that are in range, so the text compared below comes from the two
  // fallbacks and the copy is made later still.
  tarven_log_testing::LogCapture log;
  EXPECT_EQ(binding.resolve(5)->id(), first);
  EXPECT_EQ(binding.resolve(5)->id(), first);
  const std::string line =
      "render_toolkit::scene|error|PerWorld material binding out of range: world_id=5, count=2, falling back to first\n";
  // Two equal lines: the error is repeated with each call and not held back after the first.
  EXPECT_EQ(log.text(), line + line);

  const MaterialBinding copy = binding;
  EXPECT_EQ(copy.resolve(1)->id(), second) << "a copy holds the same materials";
}

TEST_F(MaterialBindingTest, AnEmptyPerWorldListIsRefused) {
  // An index out of range falls back to the first material, which an empty list does not have.
  // Refusing the list at construction means resolve need not deal with that.
  EXPECT_THROW(MaterialBinding::per_world({}), tarven_utils::Fault);
}

TEST(VisualConfig, SetRenderEffectClampsTheSsgiSettings) {
  namespace vsd = velkora_scene_descriptor::visuals;
  // A row sets just the settings it is about and leaves the rest at their defaults. The lambdas
  // capture nothing, so they convert to the plain function pointer in check.
  struct Case {
    const char* what;
    vsd::SsgiSettings ssgi;
    // A value here wins over the scale in ssgi, as 4 does over 1 in the last row. Without it the
    // scale is rounded up to a power of two: 0 gives 1, 2 stays 2, 3 gives 4 and 5 gives 8.
    std::optional<std::uint32_t> resolution;
    void (*check)(const visual::VisualConfig&);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Values that are not finite are replaced, not clamped: an infinite intensity becomes 1, not the
  // upper limit of 16. This needs its own check, because comparisons with NaN are false and would
  // let it slip through a clamp.
  const std::vector<Case> cases{
      {"NaN thickness", {.thickness = nan}, std::nullopt, [](const auto& c) { EXPECT_EQ(c.ssgi.thickness, 0.25f); }},
      {"infinite intensity", {.intensity = inf}, std::nullopt, [](const auto& c) { EXPECT_EQ(c.ssgi.intensity, 1.0f); }},
      {"large values", {.thickness = 20.0f, .intensity = 30.0f}, std::nullopt,
       [](const auto& c) {
         // Finite values are clamped, thickness to 0..10 and intensity to 0..16.
         EXPECT_EQ(c.ssgi.thickness, 10.0f);
         EXPECT_EQ(c.ssgi.intensity, 16.0f);
       }},
      {"negative values", {.thickness = -1.0f, .intensity = -2.0f}, std::nullopt,
       [](const auto& c) {
         EXPECT_EQ(c.ssgi.thickness, 0.0f);
         EXPECT_EQ(c.ssgi.intensity, 0.0f);
       }},
      {"zero counts", {.ray_count = 0, .step_count = 0, .r_ray_count = 0}, std::nullopt,
       [](const auto& c) {
         // Counts are raised to at least 1. Note that r_ray_count ends up in r_num_step.
         EXPECT_EQ(c.ssgi.num_ray, 1u);
         EXPECT_EQ(c.ssgi.num_step, 1u);
         EXPECT_EQ(c.ssgi.r_num_step, 1u);
       }},
      {"large counts", {.ray_count = 99, .step_count = 99, .gi_denoise_offset = 9, .r_ray_count = 999, .r_denoise_offset = 7},
       std::nullopt,
       [](const auto& c) {
         // Upper limits differ by field: 16 rays, 64 steps, 512 for r_num_step and 3 for both
         // denoise offsets.
         EXPECT_EQ(c.ssgi.num_ray, 16u);
         EXPECT_EQ(c.ssgi.num_step, 64u);
         EXPECT_EQ(c.ssgi.gi_denoise_offset, 3u);
         EXPECT_EQ(c.ssgi.r_num_step, 512u);
         EXPECT_EQ(c.ssgi.r_denoise_offset, 3u);
       }},
      {"scale 0", {.resolution_scale = 0}, std::nullopt, [](const auto& c) { EXPECT_EQ(c.ssgi.resolution_scale, 1u); }},
      {"scale 2", {.resolution_scale = 2}, std::nullopt, [](const auto& c) { EXPECT_EQ(c.ssgi.resolution_scale, 2u); }},
      {"scale 3", {.resolution_scale = 3}, std::nullopt, [](const auto& c) { EXPECT_EQ(c.ssgi.resolution_scale, 4u); }},
      {"scale 5", {.resolution_scale = 5}, std::nullopt, [](const auto& c) { EXPECT_EQ(c.ssgi.resolution_scale, 8u); }},
      {"override", {.resolution_scale = 1}, 4u, [](const auto& c) { EXPECT_EQ(c.ssgi.resolution_scale, 4u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    visual::VisualConfig config;
    // Filled with non-zero numbers first, so the checks below can tell that the call resets both
    // arrays.
    config.ssgi.target = {1, 2, 3, 4};
    config.ssgi.viewport = {5, 6, 7, 8};
    visual::VisualConfig& same = config.set_render_effect(true, c.ssgi, false, c.resolution);
    EXPECT_EQ(&same, &config);
    EXPECT_TRUE(config.ssao);
    EXPECT_FALSE(config.oit);
    EXPECT_EQ(config.ssgi.target, (std::array<float, 4>{}));
    EXPECT_EQ(config.ssgi.viewport, (std::array<float, 4>{}));
    c.check(config);
  }
  visual::VisualConfig config;
  // Turns the two flags around compared with the loop, so ssao and oit cannot be mixed up
  // unnoticed.
  config.set_render_effect(false, {.active = true}, true, std::nullopt);
  EXPECT_TRUE(config.ssgi_active);
  EXPECT_TRUE(config.oit);
  EXPECT_FALSE(config.ssao);
}

TEST(VisualConfig, DefaultsShowTheFirstThreeGroupsWithoutStartView) {
  const visual::VisualConfig config;
  // 7 is binary 111, so the bits of groups 0, 1 and 2 are set.
  EXPECT_EQ(config.group_mask, 7u);
  EXPECT_EQ(config.start_view, std::nullopt);
  EXPECT_EQ(config.end_view, (std::pair{49.0f, 50.0f}));
}

TEST(DespawnAllScenes, RemovesEveryScenesTreeAndTheEnvironmentAndAnnouncesTheCleanUp) {
  ecs::World world;
  const ecs::Entity first = world.spawn(SceneMeta{.source = "", .path = "a.vsd", .name = "a", .instance = {}});
  const ecs::Entity second = world.spawn(SceneMeta{});
  // A scene within a scene: it goes with its parent's tree and is also a scene in its own right,
  // so the clean-up must cope with meeting it both ways.
  const ecs::Entity nested = world.spawn(SceneMeta{}, transform::ChildOf{first});
  // Carries no SceneMeta, so it can only be removed through its parent.
  const ecs::Entity child = world.spawn(transform::Transform{}, transform::ChildOf{second});
  const ecs::Entity other = world.spawn(transform::Transform{});
  world.insert_resource(simple_env::SimpleEnvConfig{});
  world.insert_resource(simple_env::SimpleEnvResources{});
  int cleans = 0;
  ecs::add_observer<RenderWorldEvent>(world, [&](const ecs::Trigger<RenderWorldEvent>& t, ecs::Commands&) {
    // Adds 1 for Clean and 0 for another kind, so the final 1 means exactly one announcement.
    cleans += t.event == RenderWorldEvent::Clean;
  });

  tarven_log_testing::LogCapture log;
  ecs::CommandQueue queue;
  // This only records the command in the queue. Nothing is despawned until apply, which therefore
  // has to come before the checks.
  ecs::Commands(world, queue).queue(DespawnAllScenes{});
  queue.apply(world);
  EXPECT_EQ(log.text(), "render_toolkit::scene|info|Clear exist scenes\n");
  for (const ecs::Entity gone : {first, second, nested, child}) EXPECT_FALSE(world.is_alive(gone));
  EXPECT_TRUE(world.is_alive(other));
  EXPECT_EQ(world.get_resource<simple_env::SimpleEnvConfig>(), nullptr);
  EXPECT_EQ(world.get_resource<simple_env::SimpleEnvResources>(), nullptr);
  EXPECT_EQ(cleans, 1);
}

TEST(SceneMeta, BringsATransformAndVisibilitySoThatItsChildrenAreShown) {
  ecs::World world;
  // Spawned with SceneMeta alone, so the Transform and InheritedVisibility found below must have
  // come along with it.
  const ecs::Entity scene = world.spawn(SceneMeta{});
  EXPECT_NE(world.get<transform::Transform>(scene), nullptr);
  EXPECT_NE(world.get<transform::InheritedVisibility>(scene), nullptr);
  const ecs::Entity child = world.spawn(transform::Visibility{}, transform::ChildOf{scene});
  // InheritedVisibility is worked out by this pass, so the flags are read only after it. The child
  // can be visible through its parent because the scene entity takes part in the pass too.
  transform::propagate_visibility(world);
  EXPECT_TRUE(world.get<transform::InheritedVisibility>(scene)->visible);
  EXPECT_TRUE(world.get<transform::InheritedVisibility>(child)->visible);
}

}  // namespace
}  // namespace render_toolkit::scene
