// Spawning compiled models: the worlds, their simulation instances, entity trees, lights,
// cameras and render settings, replacing what was on show; and a model whose render
// assets cannot be built, which leaves the scene on show untouched.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/render_utils/save_probe_info_event.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"
#include "tarvenapp/ui/selection_info/assets_handle_key_event.hpp"
#include "tarvenapp/visual/gizmo_tags.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/world_bound.hpp"

namespace {

namespace af = app_framework;
using render_toolkit::scene::SceneInstanceSpec;
using tarvenapp::io::vsd::SceneLoadingSettings;
using tarvenapp::scene::SceneVisualization;
using tarvenapp::scene::SyncSceneVisualFromPhysics;
using tarvenapp_testing::SpawnApp;

/// A hinged box over a plane, with a site, a directional sun, a spot lamp, `cameras`
/// cameras and a named keyframe.
std::string box_mjcf(int cameras = 1) {
  // The cameras share one pose and differ in name alone (c0, c1, ...), because the tests depend on
  // how many there are, not on what they see.
  std::string camera_lines;
  for (int i = 0; i < cameras; ++i) camera_lines += fmt::format(R"(<camera name="c{}" pos="0 -3 1"/>)", i);
  // The single {} of the text takes the camera lines. Other tests rely on details here: the floor
  // comes before the cube, the joint range is written in degrees (MJCF's default), and the second
  // key has no name.
  return fmt::format(R"(<mujoco>
  <asset><material name="red" rgba="1 0 0 1"/></asset>
  <worldbody>
    <light name="sun" directional="true" pos="0 0 5" dir="0 0 -1"/>
    <light name="lamp" pos="1 0 2" dir="0 0 -1"/>
    <geom name="floor" type="plane" size="5 5 0.1"/>
    {}
    <body name="box" pos="0.5 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0" range="-1 1" limited="true"/>
      <geom name="cube" type="box" size="0.1 0.1 0.1" material="red"/>
      <site name="tip" pos="0 0 0.1" type="capsule" size="0.01 0.02"/>
    </body>
  </worldbody>
  <keyframe><key name="raised" qpos="0.5"/><key qpos="0.25"/></keyframe>
</mujoco>)",
                     camera_lines);
}

// Compiles the text from memory. The nullopt stands where a file path could be, which is why the
// spawned SceneMeta is expected to have no path.
tarvensim_core::model::Model box_model(int cameras = 1) {
  return tarvenapp_test::take(
      tarvensim::loader::SceneLoaderFromBuf{std::nullopt, box_mjcf(cameras), tarvensim::loader::SceneFormat::Mjcf}
          .try_load());
}

// Several filters narrow the result together, as With<DirectionalLight> and
// Without<CameraHeadLight> do below. Such a call needs extra parentheses inside a gtest macro,
// since the preprocessor would split its arguments at the template's comma.
template <class... Filters>
std::vector<af::ecs::Entity> entities_with(af::ecs::World& world) {
  return af::ecs::query<af::ecs::Entity, Filters...>(world).entities();
}

// Replaces the list of worlds and leaves the other settings at their defaults, so a test changes
// just what it is about.
SceneLoadingSettings worlds(std::vector<SceneInstanceSpec> instances) {
  SceneLoadingSettings settings;
  settings.instances = std::move(instances);
  return settings;
}

// Stops with a message instead of handing back null, so callers can use the result directly. The
// reference points into the world, so fetch it after the spawn it should describe.
const SceneVisualization& visualization(af::ecs::World& world, af::ecs::Entity scene) {
  const auto* found = world.get<SceneVisualization>(scene);
  if (!found) tarven_utils::fault("scene without visualization");
  return *found;
}

TEST(SpawnScene, DefaultSettingsGiveOneSimulatedWorldAtTheOriginListedEverywhere) {
  SpawnApp app;
  app.spawn(box_model());
  // The streamed front() is evaluated only when the assertion fails, that is when the list has an
  // element, so an empty list is no problem here.
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  ASSERT_EQ(app.spawned->size(), 1u);
  const auto& event = app.last_spawn();
  // These are indices into the simulation's instances, whereas scenes holds entities. The two
  // lists differ in length once a world is not simulated.
  EXPECT_EQ(event.instances, std::vector<std::size_t>{0});
  ASSERT_EQ(event.scenes.size(), 1u);
  const af::ecs::Entity scene = event.scenes[0];
  EXPECT_EQ(app.world().resource<tarvenapp::render::RenderWorld>().scenes, event.scenes);
  EXPECT_FALSE(app.world().resource<tarvenapp::render::RenderWorld>().main_camera.has_value());
  EXPECT_EQ(app.world().resource<tarvensim::TarvenSim>().instances.instances.size(), 1u);

  const auto* meta = app.world().get<render_toolkit::scene::SceneMeta>(scene);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->instance, SceneInstanceSpec{});
  EXPECT_FALSE(meta->path.has_value()) << "a model from no file has no path";
  EXPECT_EQ(app.world().get<SyncSceneVisualFromPhysics>(scene)->instance, 0u);
  EXPECT_TRUE(app.world().has<tarvenapp::gizmos::MultibodyGizmos>(scene));

  const SceneVisualization& visual = visualization(app.world(), scene);
  EXPECT_EQ(visual.world_index, 0u);
  // The floor belongs to the world body and makes no link, yet it counts among the two geometries
  // below.
  EXPECT_EQ(visual.links.size(), 1u) << "the box";
  EXPECT_EQ(visual.cameras.size(), 1u);
  EXPECT_EQ(visual.geometries.size(), 2u);
  // The tree is scene entity, then root, then links. The root between them is what carries a
  // world's offset.
  EXPECT_EQ(app.world().get<af::transform::ChildOf>(visual.root)->parent, scene);
  for (const af::ecs::Entity link : visual.links)
    EXPECT_EQ(app.world().get<af::transform::ChildOf>(link)->parent, visual.root) << "links are siblings";
  // The model has a camera of its own, c0, which must not be counted as a system camera.
  EXPECT_EQ(entities_with<af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(app.world()).size(), 1u);
}

TEST(SpawnScene, AnnouncesTheSpawnThenTheProbesThenTheAssetNames) {
  SpawnApp app;
  // The three observers append to one shared vector, so the order of the entries is the order in
  // which the events arrived. Shared ownership keeps it alive for as long as the closures stored
  // in the world.
  auto order = std::make_shared<std::vector<std::string>>();
  af::ecs::add_observer<tarvenapp::event::SceneSpawnedEvent>(
      app.world(), [order](const auto&, af::ecs::Commands&) { order->push_back("spawned"); });
  af::ecs::add_observer<render_toolkit::render_utils::SaveProbeInfoEvent>(
      app.world(), [order](const auto&, af::ecs::Commands&) { order->push_back("probes"); });
  auto names = std::make_shared<tarvenapp::ui::selection_info::AssetsHandleKeyEvent>();
  af::ecs::add_observer<tarvenapp::ui::selection_info::AssetsHandleKeyEvent>(
      app.world(), [order, names](const auto& trigger, af::ecs::Commands&) {
        // The event is copied out so that its lists can still be checked after the spawn has
        // returned.
        order->push_back("assets");
        *names = trigger.event;
      });
  app.spawn(box_model());
  EXPECT_EQ(*order, (std::vector<std::string>{"spawned", "probes", "assets"}));
  EXPECT_EQ(names->materials.size(), 1u) << "the box's material";
}

// One row of the light test: how the worlds are spawned, then the counts expected afterwards. The
// model has one sun and one lamp, so three worlds would give three of each if nothing were shared.
struct LightCase {
  const char* name;
  std::size_t worlds;
  bool lights_on_system_layers;
  /// Directional lights other than the head light, and spot or point lights.
  std::size_t directional;
  std::size_t other;
};

class SpawnSceneLights : public testing::TestWithParam<LightCase> {};

TEST_P(SpawnSceneLights, DirectionalLightsAreSharedAmongSeveralWorlds) {
  const LightCase& c = GetParam();
  SpawnApp app;
  // The worlds are identical default specs, all at the same place, because the test counts lights
  // and does not look at positions.
  SceneLoadingSettings settings = worlds(std::vector<SceneInstanceSpec>(c.worlds));
  settings.lights_on_system_layers = c.lights_on_system_layers;
  app.spawn(box_model(), settings);
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  using render_toolkit::spawn::light::CameraHeadLight;
  // The head light is filtered out so that the count covers the model's sun alone; it gets its own
  // check at the end.
  EXPECT_EQ((entities_with<af::ecs::With<af::pbr::DirectionalLight>, af::ecs::Without<CameraHeadLight>>(app.world()).size()),
            c.directional);
  // Adding both kinds makes the check hold whether the lamp is spawned as a spot or as a point
  // light.
  EXPECT_EQ(entities_with<af::ecs::With<af::pbr::SpotLight>>(app.world()).size() +
                entities_with<af::ecs::With<af::pbr::PointLight>>(app.world()).size(),
            c.other);
  EXPECT_EQ(entities_with<af::ecs::With<CameraHeadLight>>(app.world()).size(), 1u) << "one head light per scene";
}

// The sun counts once in each row. The lamp is shared on system layers (three worlds, one lamp)
// but repeated when each world has its own layers (three worlds, three lamps).
INSTANTIATE_TEST_SUITE_P(
    Worlds, SpawnSceneLights,
    testing::Values(LightCase{"one_world_spawns_its_own", 1, true, 1, 1},
                    LightCase{"three_worlds_on_system_layers_light_once", 3, true, 1, 1},
                    LightCase{"three_worlds_on_their_own_layers", 3, false, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpawnScene, AWorldNotSimulatedHasNoInstanceSyncOrGizmosYetIsListed) {
  SpawnApp app;
  SceneInstanceSpec still;
  still.simulate = false;
  // The offset makes this spec differ from the default in a second field, so the comparison with
  // SceneMeta at the end would notice a spec that was not carried over whole.
  still.offset = Eigen::Vector3f(4.0f, 0.0f, 0.0f);
  app.spawn(box_model(), worlds({SceneInstanceSpec{}, still}));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  const auto& event = app.last_spawn();
  // Two worlds but one instance: the still world adds an entry to scenes and none here.
  EXPECT_EQ(event.instances, std::vector<std::size_t>{0});
  ASSERT_EQ(event.scenes.size(), 2u);
  EXPECT_EQ(app.world().resource<tarvenapp::render::RenderWorld>().scenes, event.scenes);
  EXPECT_EQ(app.world().resource<tarvensim::TarvenSim>().instances.instances.size(), 1u);
  const af::ecs::Entity second = event.scenes[1];
  EXPECT_FALSE(app.world().has<SyncSceneVisualFromPhysics>(second));
  EXPECT_FALSE(app.world().has<tarvenapp::gizmos::MultibodyGizmos>(second));
  // world_index counts worlds, not instances. It is 1 here although the simulation has no instance
  // 1, so it must not be used to look up an instance.
  EXPECT_EQ(visualization(app.world(), second).world_index, 1u);
  EXPECT_EQ(app.world().get<render_toolkit::scene::SceneMeta>(second)->instance, still);
}

// cameras is the number in the model, which each world repeats. The limit applies to the product
// of cameras and worlds.
struct CameraLimitCase {
  const char* name;
  int cameras;
  std::size_t worlds;
  bool over_limit;
};

class SpawnSceneCameraLimit : public testing::TestWithParam<CameraLimitCase> {};

TEST_P(SpawnSceneCameraLimit, MoreThan31CamerasLeaveOutVisibilityRanges) {
  const CameraLimitCase& c = GetParam();
  // The capture has to exist before the spawn, whose log lines are what the test reads.
  tarven_log_testing::LogCapture log;
  SpawnApp app;
  app.spawn(box_model(c.cameras), worlds(std::vector<SceneInstanceSpec>(c.worlds)));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  // The text is compared character for character, so it must be spelt exactly as the spawn logs
  // it. It is built for both rows; in the row within the limit the test checks that it is absent.
  const std::string message = fmt::format(
      "Scene camera count({}) exceeds the defined limit of 31. Disable [visilibity_range] component.",
      c.cameras * static_cast<int>(c.worlds));
  EXPECT_EQ(log.text().find(message) != std::string::npos, c.over_limit) << log.text();
  const std::size_t ranged = entities_with<af::ecs::With<af::mesh::VisibilityRange>>(app.world()).size();
  // The box of each world has a range unless over the limit; the plane never does.
  EXPECT_EQ(ranged, c.over_limit ? 0u : c.worlds);
}

// The rows sit on both sides of the limit: 8 cameras in 4 worlds make 32, one too many, while 31
// in one world make exactly 31, which is still allowed.
INSTANTIATE_TEST_SUITE_P(Cameras, SpawnSceneCameraLimit,
                         testing::Values(CameraLimitCase{"eight_in_four_worlds", 8, 4, true},
                                         CameraLimitCase{"thirty_one_in_one_world", 31, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// downgrade holds the log line expected for this window size, or nullopt when the requested scale
// should be kept.
struct WindowCase {
  const char* name;
  std::uint32_t width, height;
  std::optional<std::string> downgrade;
};

class SpawnSceneSsgiScale : public testing::TestWithParam<WindowCase> {};

TEST_P(SpawnSceneSsgiScale, LargeWindowsDowngradeTheRequestedScale) {
  const WindowCase& c = GetParam();
  tarven_log_testing::LogCapture log;
  SpawnApp app;
  af::window::Window window;
  // The physical size is set because the downgrade is decided by rendered pixels, and the log line
  // reports these two numbers.
  window.resolution.physical_width = c.width;
  window.resolution.physical_height = c.height;
  // The window must be in the world before the spawn, since its size is read at scene load.
  app.world().spawn(window, af::window::PrimaryWindow{});
  tarvensim_core::model::Model model = box_model();
  // This reference points into the model's store, so the settings have to be changed before the
  // model is moved into the spawn and the reference left alone afterwards.
  auto& visual = model.store_mut().try_get_mut<tarvensim::compiler::Visuals>()->visual;
  visual.ssgi.active = true;
  // The request is 1, so a 2 found in VisualConfig later can come only from the downgrade and not
  // from the scene's own settings.
  visual.ssgi.resolution_scale = 1;
  app.spawn(std::move(model));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  const std::string text = log.text();
  EXPECT_NE(text.find(fmt::format("primary window size at scene load: Some(UVec2({}, {}))", c.width, c.height)),
            std::string::npos)
      << text;
  if (c.downgrade) {
    EXPECT_NE(text.find(*c.downgrade), std::string::npos) << text;
  } else {
    // Searches for the common beginning of the message, so a downgrade to whatever scale would be
    // noticed.
    EXPECT_EQ(text.find("auto-downgrading"), std::string::npos) << text;
  }
  const auto& config = app.world().resource<render_toolkit::visual::VisualConfig>();
  EXPECT_EQ(config.ssgi.resolution_scale, c.downgrade ? 2u : 1u);
}

// 1920 × 1080 is 2073600 pixels and keeps scale 1; 2560 × 1440 is 3686400, the number in the
// expected log line, and goes to 2.
INSTANTIATE_TEST_SUITE_P(
    Windows, SpawnSceneSsgiScale,
    testing::Values(WindowCase{"full_hd_keeps_scale_1", 1920, 1080, std::nullopt},
                    WindowCase{"qhd_downgrades_to_2", 2560, 1440,
                               "ssgi: auto-downgrading resolution_scale 1 -> 2 at scene load for 3686400 render pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpawnScene, ASecondSpawnLeavesOnlyItsOwnEntitiesAndInstances) {
  SpawnApp app;
  app.spawn(box_model(), worlds({SceneInstanceSpec{}, SceneInstanceSpec{}}));
  // Both lists are copies taken before the second spawn, which replaces the entities and the last
  // event they came from.
  const std::vector<af::ecs::Entity> first = app.world().entities();
  const std::vector<af::ecs::Entity> first_scenes = app.last_spawn().scenes;
  app.spawn(box_model(), worlds({SceneInstanceSpec{}, SceneInstanceSpec{}}));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  // Sizes are compared, not the entities themselves, because the second spawn makes new ones. A
  // leftover from the first scene would make the second list longer.
  EXPECT_EQ(app.world().entities().size(), first.size()) << "the same scene twice makes as many entities";
  for (const af::ecs::Entity scene : first_scenes) EXPECT_FALSE(app.world().is_alive(scene));
  EXPECT_EQ(entities_with<af::ecs::With<render_toolkit::scene::SceneMeta>>(app.world()).size(), 2u);
  EXPECT_EQ(entities_with<af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(app.world()).size(), 1u);
  // The shared sun hangs under no scene entity, yet is not left over from the first spawn.
  EXPECT_EQ((entities_with<af::ecs::With<af::pbr::DirectionalLight>,
                           af::ecs::Without<render_toolkit::spawn::light::CameraHeadLight>>(app.world())
                 .size()),
            1u);
  // Two, not four: the instances of the first spawn are replaced, not added to.
  EXPECT_EQ(app.world().resource<tarvensim::TarvenSim>().instances.instances.size(), 2u);
  EXPECT_EQ(app.world().resource<tarvenapp::render::RenderWorld>().scenes, app.last_spawn().scenes);
}

TEST(SpawnScene, AnOffsetMovesTheWorldRootAndLinksKeepTheirModelPoses) {
  SpawnApp app;
  SceneInstanceSpec moved;
  moved.offset = Eigen::Vector3f(2.0f, 0.0f, 0.0f);
  app.spawn(box_model(), worlds({moved}));
  const SceneVisualization& visual = visualization(app.world(), app.last_spawn().scenes[0]);
  // The offset sits on the root alone. The box's link keeps x = 0.5 from the model, and the
  // hierarchy adds the two to x = 2.5 in the world; an offset on the link as well would count
  // twice.
  EXPECT_EQ(app.world().get<af::transform::Transform>(visual.root)->translation, Eigen::Vector3f(2.0f, 0.0f, 0.0f));
  const auto* box = app.world().get<af::transform::Transform>(visual.links.at(0));
  EXPECT_TRUE(box->translation.isApprox(Eigen::Vector3f(0.5f, 0.0f, 1.0f))) << box->translation.transpose();
}

TEST(SpawnScene, APlaneFacesPlusZAndABoxIsNotTurned) {
  SpawnApp app;
  app.spawn(box_model());
  const SceneVisualization& visual = visualization(app.world(), app.last_spawn().scenes[0]);
  // The geometries keep the order of the model text, so index 0 is the floor and index 1 the cube.
  const auto* plane = app.world().get<af::transform::Transform>(visual.geometries.at(0));
  const auto* box = app.world().get<af::transform::Transform>(visual.geometries.at(1));
  // The framework's plane mesh has its normal along +Y.
  EXPECT_TRUE((plane->rotation * Eigen::Vector3f::UnitY()).isApprox(Eigen::Vector3f::UnitZ(), 1e-6f));
  EXPECT_TRUE(box->rotation.isApprox(Eigen::Quaternionf::Identity()));
  // One world with one camera is far below the camera limit, so the range is absent because this
  // is a plane and not because ranges were left out.
  EXPECT_FALSE(app.world().has<af::mesh::VisibilityRange>(visual.geometries.at(0)));
}

TEST(SpawnScene, MarkersForCollidersJointsAndSitesHangUnderTheirLinks) {
  SpawnApp app;
  app.spawn(box_model());
  const SceneVisualization& visual = visualization(app.world(), app.last_spawn().scenes[0]);
  // Dereferences ChildOf without a check, so it may be called only for entities that hang under
  // another one.
  const auto parent_of = [&](af::ecs::Entity e) { return app.world().get<af::transform::ChildOf>(e)->parent; };

  const auto colliders = entities_with<af::ecs::With<tarvenapp::visual::ColliderGizmosTag>>(app.world());
  ASSERT_EQ(colliders.size(), 2u);
  std::vector<tarvenapp::visual::ColliderOwnerKind> owners;
  // The kinds are collected and counted, so the test does not depend on the order in which the
  // query returns the entities.
  for (const af::ecs::Entity e : colliders) owners.push_back(app.world().get<tarvenapp::visual::ColliderGizmosTag>(e)->owner_kind);
  EXPECT_EQ(std::ranges::count(owners, tarvenapp::visual::ColliderOwnerKind::World), 1);
  EXPECT_EQ(std::ranges::count(owners, tarvenapp::visual::ColliderOwnerKind::Link), 1);

  const auto joints = entities_with<af::ecs::With<tarvenapp::visual::JointGizmosTag>>(app.world());
  ASSERT_EQ(joints.size(), 1u);
  const auto* joint = app.world().get<tarvenapp::visual::JointGizmosTag>(joints[0]);
  EXPECT_EQ(joint->name, "hinge");
  EXPECT_TRUE(joint->limited);
  // The model writes range="-1 1" in degrees and the marker holds radians: 1 · π / 180 ≈ 0.01745.
  EXPECT_FLOAT_EQ(joint->upper, std::numbers::pi_v<float> / 180.0f) << "one degree";
  EXPECT_EQ(parent_of(joints[0]), visual.links.at(0));

  const auto sites = entities_with<af::ecs::With<tarvenapp::visual::SiteGizmosTag>>(app.world());
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(parent_of(sites[0]), visual.links.at(0));
  // A capsule site stands on +Z like the capsule meshes.
  const auto* site = app.world().get<af::transform::Transform>(sites[0]);
  // The same turn as for the plane: the mesh's own +Y axis has to end up along +Z.
  EXPECT_TRUE((site->rotation * Eigen::Vector3f::UnitY()).isApprox(Eigen::Vector3f::UnitZ(), 1e-6f));
}

TEST(SpawnScene, RenderSettingsComeFromTheScenesVisualSettings) {
  SpawnApp app;
  tarvensim_core::model::Model model = box_model();
  // The expected values are read before the spawn because the model is moved into it. visual and
  // bound refer to the model's store and must not be used after that; the numbers and colours
  // beside them are copies.
  const auto& visual = model.store().try_get<tarvensim::compiler::Visuals>()->visual;
  const std::uint32_t dir_size = visual.dir_shadow_size, point_size = visual.point_shadow_size;
  const float z_far = visual.z_far;
  const auto ambient = visual.ambient_light;
  const auto joint_color = visual.joint_color;
  const auto& bound = model.store().try_get<tarvensim_hl::model::WorldBound>();
  // Half the diagonal of the model's bounding box. The view distances are given as multiples of
  // it, so they grow with the scene.
  const float radius = 0.5f * (bound->max - bound->min).norm();
  app.spawn(std::move(model));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();

  af::ecs::World& world = app.world();
  EXPECT_EQ(world.resource<af::pbr::DirectionalLightShadowMap>().size, dir_size);
  EXPECT_EQ(world.resource<af::pbr::PointLightShadowMap>().size, point_size);
  const auto& config = world.resource<render_toolkit::visual::VisualConfig>();
  // With z_far = 10 and a radius of 2, for example, the pair would be 9.9 · 2 = 19.8 and 10 · 2 =
  // 20, a narrow band that ends at the far distance. The start view's second value would be 0.02 ·
  // 2 = 0.04.
  EXPECT_FLOAT_EQ(config.end_view.first, (z_far - 0.1f) * radius);
  EXPECT_FLOAT_EQ(config.end_view.second, z_far * radius);
  ASSERT_TRUE(config.start_view.has_value());
  EXPECT_FLOAT_EQ(config.start_view->second, 0.02f * radius);
  EXPECT_EQ(world.resource<tarvenapp::gizmos::GizmosSettings>().joint_color, joint_color);

  // No prebaked environment maps: the uniform environment in the scene's ambient colour.
  const auto& env = world.resource<render_toolkit::simple_env::SimpleEnvConfig>();
  EXPECT_TRUE(env.enabled);
  EXPECT_FLOAT_EQ(env.intensity, ambient.brightness);
  EXPECT_FLOAT_EQ(env.color.r, ambient.color[0]);
  // The scene's ambient brightness and colour go to SimpleEnvConfig above. AmbientLight gets fixed
  // values instead, so these two checks use constants and not the numbers read from the model.
  EXPECT_FLOAT_EQ(world.resource<af::pbr::AmbientLight>().brightness, 80.0f);
  EXPECT_FLOAT_EQ(world.resource<af::pbr::AmbientLight>().color.r, 0.0f);
}

TEST(SpawnScene, UiNodesTargetTheNewSystemCamera) {
  SpawnApp app;
  // The node exists before the scene and is given no target here, so the UiTargetCamera found
  // later was added by the spawn.
  const af::ecs::Entity node = app.world().spawn(af::ui::Node{});
  app.spawn(box_model());
  const auto cameras = entities_with<af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(app.world());
  ASSERT_EQ(cameras.size(), 1u);
  ASSERT_TRUE(app.world().has<af::ui::UiTargetCamera>(node));
  EXPECT_EQ(app.world().get<af::ui::UiTargetCamera>(node)->camera, cameras[0]);
}

TEST(SpawnScene, RefillsTheKeyframeListWithNamesOrIndices) {
  SpawnApp app;
  // Starts from a list with other contents, which shows that the spawn replaces the entries and
  // sets the number back from 3 to 0. The key without a name is listed as "1", its index counted
  // from 0.
  app.world().insert_resource(tarvenapp::ui::scenes::KeyframeConfig{{"old"}, 3});
  app.spawn(box_model());
  EXPECT_EQ(app.world().resource<tarvenapp::ui::scenes::KeyframeConfig>(),
            (tarvenapp::ui::scenes::KeyframeConfig{{"raised", "1"}, 0}));
}

TEST(SpawnScene, AMissingResourceFailsNamingTheParameterAndChangesNothing) {
  SpawnApp app;
  // Takes away one resource the spawn needs. The error has to name it by the full path of the
  // parameter.
  app.world().remove_resource<tarvenapp::render::RenderWorld>();
  app.spawn(box_model());
  ASSERT_EQ(app.errors->size(), 1u);
  EXPECT_NE(app.errors->front().find("tarvenapp::command::SpawnSceneParams::render_world"), std::string::npos);
  // The simulation has no model and there is no scene entity, which shows that the parameters are
  // checked before any part of the scene is put in place.
  EXPECT_FALSE(app.world().resource<tarvensim::TarvenSim>().model.has_value());
  EXPECT_TRUE(entities_with<af::ecs::With<render_toolkit::scene::SceneMeta>>(app.world()).empty());
}

/// A model whose first geometry is a mesh without a mesh source: its render assets fail.
tarvensim_core::model::Model broken_model() {
  // Starts from the valid box model, so the changed geometry is the one reason for the spawn to
  // fail.
  tarvensim_core::model::Model model = box_model();
  auto& geometry = model.store_mut().try_get_mut<tarvensim_hl::model::apparent::ApparentModel>()->geoms.at(0).geometry;
  // Both changes are needed: the shape asks for a mesh, and the empty field leaves nothing to
  // build it from.
  geometry.shape = velkora_scene_descriptor::multibody::geom::ShapeType::Mesh;
  geometry.mesh = std::nullopt;
  return model;
}

TEST(SpawnScene, AModelWhoseAssetsFailLeavesTheSceneOnShowSimulatingAndDrawing) {
  SpawnApp app;
  auto failures = std::make_shared<std::vector<std::string>>();
  // Registered before the first spawn as well, so the single entry expected at the end also shows
  // that the humanoid loaded without such an event.
  af::ecs::add_observer<tarvenapp::event::SceneLoadEvent>(app.world(), [failures](const auto& trigger, af::ecs::Commands&) {
    if (const auto* failed = std::get_if<tarvenapp::event::SceneLoadFailed>(&trigger.event.value))
      failures->push_back(failed->text);
  });
  // Two worlds, while the broken model is spawned with the default of one. If the failing spawn
  // had already replaced the simulation, the instance count would no longer be 2.
  app.spawn(tarvenapp_test::humanoid_model(), worlds({SceneInstanceSpec{}, SceneInstanceSpec{}}));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();
  af::ecs::World& world = app.world();
  // From here on the state is copied by value. References into the world would show the later
  // state and make the comparisons below compare it with itself.
  const std::vector<af::ecs::Entity> entities = world.entities();
  const std::uint64_t generation = world.resource<tarvensim::TarvenSim>().model_generation;
  const auto scenes = world.resource<tarvenapp::render::RenderWorld>().scenes;
  const auto gizmos = world.resource<tarvenapp::gizmos::GizmosSettings>();
  const auto end_view = world.resource<render_toolkit::visual::VisualConfig>().end_view;
  const std::size_t spawns = app.spawned->size();

  app.spawn(broken_model());

  ASSERT_EQ(app.errors->size(), 1u);
  EXPECT_NE(app.errors->front().find("tarvenapp::command::SpawnSceneFromModel"), std::string::npos) << app.errors->front();
  ASSERT_EQ(failures->size(), 1u);
  // The error wraps the text of the failure event, so it is searched for inside the error and not
  // compared as a whole.
  EXPECT_NE(app.errors->front().find(failures->front()), std::string::npos) << "the same text";
  // The lists must be equal element by element, which rules out both removed entities and
  // leftovers of the failed attempt.
  EXPECT_EQ(world.entities(), entities);
  EXPECT_EQ(world.resource<tarvensim::TarvenSim>().model_generation, generation);
  EXPECT_EQ(world.resource<tarvensim::TarvenSim>().instances.instances.size(), 2u);
  EXPECT_EQ(world.resource<tarvenapp::render::RenderWorld>().scenes, scenes);
  EXPECT_EQ(world.resource<tarvenapp::gizmos::GizmosSettings>(), gizmos);
  EXPECT_EQ(world.resource<render_toolkit::visual::VisualConfig>().end_view, end_view);
  EXPECT_EQ(app.spawned->size(), spawns);

  // The humanoid still steps.
  auto& sim = world.resource<tarvensim::TarvenSim>();
  // Equal counts alone would not show that the model and its instances still fit together, so a
  // real step is run and the first world's clock must have moved past zero.
  ASSERT_TRUE(sim.step().has_value());
  EXPECT_GT(sim.instances.instances[0].sim_time, tarvensim::Duration{});
}

}  // namespace
