// The transform sync: what each form of a sync's data sends, and how the service hands
// the lists to its scenes' visuals.

#include <cstdlib>

#include <gtest/gtest.h>

#include "app_framework/transform/transform.hpp"
#include "support/models.hpp"
#include "support/scripted_service.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/transform/frame_data.hpp"
#include "tarven_render/transform/geom_visual_scales.hpp"
#include "tarven_render/transform/pose_commands.hpp"
#include "tarven_render/transform/transform_sync_system.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarven_render::transform {
namespace {

namespace af = app_framework;
using Labels = std::vector<std::string>;

// Two free bodies and one world camera: each world has two links, two geometries (0 the ball, 1
// the box) and one camera, so two worlds give four link poses and two camera poses.
constexpr const char* kBallAndBox = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <body name="ball" pos="0 0 1"><freejoint/><geom type="sphere" size="0.1"/></body>
    <body name="crate" pos="2 0 1"><freejoint/><geom type="box" size="1 2 4"/></body>
  </worldbody>
</mujoco>)";

/// The frame one flush of the transform sync builds from `data`.
Labels flushed(framework::state::ClientStateRegistry& states, std::optional<SyncData> data) {
  // Without data nothing new is pending, so the flush shows only what an earlier one left behind.
  if (data) states.require_mut<PendingSyncData>().set(std::move(*data));
  command::CommandList frame;
  TransformSyncSystem{}.flush(states, frame);
  Labels labels;
  for (const auto& command : frame) labels.push_back(testing::describe(*command));
  return labels;
}

// `flushed` and the sync system look the pending data up in the registry, so it has to be
// registered before the first sync.
framework::state::ClientStateRegistry pending_states() {
  framework::state::ClientStateRegistry states;
  EXPECT_TRUE(states.register_state(PendingSyncData{}));
  return states;
}

TEST(TransformSync, EachFormOfASyncSendsItsCommandsOnce) {
  const tarvensim::TarvenSim sim = test::sim_of(test::model_from_mjcf(kBallAndBox), 2);
  // These are pointers into the simulator's instances, so `sim` has to outlive every frame built
  // from them.
  const auto worlds = test::world_states(sim);
  // Four zeroed records are enough, since `describe` looks at a command's type and not at its
  // poses.
  const RawLinkPoses raw{std::vector<PoseRecord>(4)};
  struct FormCase {
    const char* name;
    FrameData data;
    bool lidar_point_vis;
    Labels sent;
  };
  // Hidden lidar sends a clear in every form. Shown lidar sends a set only when there is a world
  // to take points from: raw poses and an empty world list clear instead, and a sync without data
  // leaves the points alone.
  const FormCase cases[] = {
      {"nothing, lidar hidden", NoFrameData{}, false, {"lidar clear"}},
      {"nothing, lidar shown", NoFrameData{}, true, {}},
      {"raw poses", raw, true, {"link poses", "lidar clear"}},
      {"worlds", WorldsFrame{*sim.model, worlds, false}, false, {"link poses", "camera poses", "lidar clear"}},
      {"worlds with the reset mark", WorldsFrame{*sim.model, worlds, true}, false,
       {"link poses", "camera poses", "geom scales", "lidar clear"}},
      {"worlds, lidar shown", WorldsFrame{*sim.model, worlds, false}, true, {"link poses", "camera poses", "lidar set"}},
      {"no world, lidar shown", WorldsFrame{*sim.model, {}, false}, true,
       {"link poses", "camera poses", "lidar clear"}},
  };
  for (const FormCase& c : cases) {
    // A fresh registry for each case keeps one case's pending data out of the next.
    auto states = pending_states();
    EXPECT_EQ(flushed(states, sync_data_of(c.data, c.lidar_point_vis)), c.sent) << c.name;
    // The first flush must take the data out of the registry. If it only read it, this second
    // flush would send the same commands again.
    EXPECT_EQ(flushed(states, std::nullopt), Labels{}) << c.name << ": sent twice";
  }
}

TEST(TransformSync, WorldsSendTheirSizesOnlyWithTheResetMark) {
  tarvensim::TarvenSim sim = test::sim_of(test::model_from_mjcf(kBallAndBox), 2);
  const tarvensim_hl::model::SceneTreeViewer viewer(*sim.model);
  // Only geometry 1 of world 1, the box, gets an override, so world 0 shows what an unchanged
  // world sends.
  ASSERT_TRUE(viewer.geom(1).set_size_override(sim.instances.instances[1].state, {3, 2, 1}));
  const SyncData data = sync_data_of(WorldsFrame{*sim.model, test::world_states(sim), true}, false);
  ASSERT_TRUE(data.geom_sizes);
  // There is one entry per world even when a world has no sizes to send; the empty optional holds
  // its place so that the index still names the world.
  ASSERT_EQ(data.geom_sizes->size(), 2u);
  EXPECT_FALSE((*data.geom_sizes)[0]) << "world 0 never changed its sizes";
  ASSERT_TRUE((*data.geom_sizes)[1]);
  EXPECT_EQ((*data.geom_sizes)[1]->at(1), (std::array<float, 3>{3, 2, 1}));
  // Two worlds of two links give 4 link poses, and two worlds of one camera give 2 camera poses.
  // The reset mark adds sizes without replacing the poses.
  EXPECT_EQ(data.link_poses->size(), 4u);
  EXPECT_EQ(data.camera_poses->size(), 2u);
}

TEST(TransformSync, RawPosesWarnOnceThatCamerasStayWhereTheyAre) {
  tarven_log_testing::LogCapture log;
  auto states = pending_states();
  // Both syncs go through the same registry and the same log capture, so a warning repeated by the
  // second would show up in the text.
  for (int sync = 0; sync < 2; ++sync) flushed(states, sync_data_of(RawLinkPoses{{PoseRecord{}}}, false));
  const std::string text = log.text();
  // The level mark is part of the searched text, so the same message logged at another level would
  // not count.
  const std::string warning = std::string("|warning|") + kRawPoseWarning;
  const auto first = text.find(warning);
  ASSERT_NE(first, std::string::npos) << text;
  // Searching again from one character past the first match finds a second warning if there is
  // one.
  EXPECT_EQ(text.find(warning, first + 1), std::string::npos) << text;
}

/// A service world with spawned scenes made by hand: each scene's link, camera and
/// geometry visuals are fresh entities with a transform.
struct SceneWorld {
  af::ecs::Entity spawn_scene(std::size_t links, std::size_t cameras, std::size_t geometries) {
    tarvenapp::scene::SceneVisualization visuals;
    // Read before the push below, so the first scene gets index 0, the second 1, and so on in
    // spawn order.
    visuals.world_index = scenes.size();
    for (std::size_t i = 0; i < links; ++i) visuals.links.push_back(world.spawn(af::transform::Transform{}));
    for (std::size_t i = 0; i < cameras; ++i) visuals.cameras.push_back(world.spawn(af::transform::Transform{}));
    for (std::size_t i = 0; i < geometries; ++i) visuals.geometries.push_back(world.spawn(af::transform::Transform{}));
    // The copy has to be taken before the move into the world; the tests use it to find each
    // scene's visuals.
    scenes.push_back(visuals);
    return world.spawn(std::move(visuals));
  }
  // The visual must still have its transform, as the lookup is dereferenced without a check.
  const af::transform::Transform& at(af::ecs::Entity visual) const { return *world.get<af::transform::Transform>(visual); }

  af::ecs::World world;
  std::vector<tarvenapp::scene::SceneVisualization> scenes;
};

// A pose record holds the position first and then the quaternion as x, y, z, w, so this is a shift
// along x with no rotation.
PoseRecord at_x(float x) { return {x, 0, 0, 0, 0, 0, 1}; }

TEST(TransformSyncOnTheService, EachSceneWithACompleteBlockTakesItAndTheRestKeepTheirPoses) {
  struct BlockCase {
    const char* name;
    std::size_t poses;
    std::vector<float> link_x;  // the x of every link visual afterwards, scene-major
  };
  // Two scenes of two links need four poses, the second scene's block starting at pose 2. With
  // three poses that block has one of its two, so neither link moves and both keep x = 0.
  const BlockCase cases[] = {
      {"exact", 4, {1, 2, 3, 4}},
      {"one pose short: the second scene stays", 3, {1, 2, 0, 0}},
      {"surplus ignored", 6, {1, 2, 3, 4}},
  };
  for (const BlockCase& c : cases) {
    SceneWorld service;
    for (int scene = 0; scene < 2; ++scene) service.spawn_scene(2, 0, 0);
    std::vector<PoseRecord> poses;
    // The x values start at 1, so a link that took no pose still reads 0 and cannot be mistaken
    // for one that took the first.
    for (std::size_t i = 0; i < c.poses; ++i) poses.push_back(at_x(static_cast<float>(i + 1)));
    UpdateLinkPoses(poses).apply(service.world);
    std::vector<float> link_x;
    for (const auto& scene : service.scenes)
      for (const af::ecs::Entity link : scene.links) link_x.push_back(service.at(link).translation.x());
    EXPECT_EQ(link_x, c.link_x) << c.name;
  }
}

TEST(TransformSyncOnTheService, PosesSetTranslationAndRotationAndLeaveTheScale) {
  SceneWorld service;
  service.spawn_scene(1, 1, 0);
  const af::ecs::Entity link = service.scenes[0].links[0];
  const af::ecs::Entity camera = service.scenes[0].cameras[0];
  // A scale other than the default one reveals an update that overwrites the whole transform.
  service.world.get_mut<af::transform::Transform>(link).value()->scale = {2, 2, 2};
  // sin 45° and cos 45° are both √0.5, so the link turns 90° about z and the camera 90° about x.
  const float half_root = std::sqrt(0.5f);
  UpdateLinkPoses({{1, 2, 3, 0, 0, half_root, half_root}}).apply(service.world);
  SyncSceneCameraPoseToVisual({{4, 5, 6, half_root, 0, 0, half_root}}).apply(service.world);
  EXPECT_EQ(service.at(link).translation, Eigen::Vector3f(1, 2, 3));
  // Eigen's `coeffs()` lists x, y, z, w, the same order as the record, so the values compare
  // directly. The exact comparison holds because the components arrive unchanged.
  EXPECT_EQ(service.at(link).rotation.coeffs(), Eigen::Vector4f(0, 0, half_root, half_root));
  EXPECT_EQ(service.at(link).scale, Eigen::Vector3f(2, 2, 2));
  EXPECT_EQ(service.at(camera).translation, Eigen::Vector3f(4, 5, 6));
  EXPECT_EQ(service.at(camera).rotation.coeffs(), Eigen::Vector4f(half_root, 0, 0, half_root));
}

// The profiler switch is read once per process from VELKORA_PROFILER; ctest runs each
// case in its own process, so the case sets it first and skips when it was fixed off.
TEST(TransformSyncOnTheService, TheLinkPoseUpdateIsTimedUnderItsScopeWhileProfiling) {
  // The last argument makes this replace a value already set in the environment.
  setenv("VELKORA_PROFILER", "1", 1);
  if (!velkora_profiler::runtime_state::PROFILER().enabled) GTEST_SKIP() << "the profiler switch was fixed off";
  // Metrics left from earlier work are popped first, so the list below holds only what the two
  // commands record.
  auto& metrics = velkora_profiler::custom_metrics::enable::drain_metrics_cache();
  while (metrics.pop()) {
  }
  SceneWorld service;
  service.spawn_scene(1, 1, 0);
  UpdateLinkPoses({at_x(1)}).apply(service.world);
  // The camera command runs as well, yet the expected list has a single name: only the link update
  // opens the timed scope.
  SyncSceneCameraPoseToVisual({at_x(1)}).apply(service.world);
  std::vector<std::string> names;
  while (auto metric = metrics.pop()) names.push_back(metric->name);
  EXPECT_EQ(names, std::vector<std::string>{"render_update_transforms"});
}

TEST(TransformSyncOnTheService, ACameraVisualWithoutATransformIsSkippedWithAWarning) {
  SceneWorld service;
  service.spawn_scene(0, 2, 0);
  const af::ecs::Entity lost = service.scenes[0].cameras[0];
  // The entity itself stays alive; losing the transform alone is enough to be reported as not
  // found.
  ASSERT_TRUE(service.world.remove<af::transform::Transform>(lost));
  tarven_log_testing::LogCapture log;
  SyncSceneCameraPoseToVisual({at_x(1), at_x(2)}).apply(service.world);
  // The skipped camera still uses up its pose: camera 1 takes the second record, x = 2, and not
  // the first.
  EXPECT_EQ(service.at(service.scenes[0].cameras[1]).translation.x(), 2.0f);
  EXPECT_NE(log.text().find("|warning|Camera entity " + af::ecs::to_string(lost) + " not found"), std::string::npos)
      << log.text();
}

TEST(TransformSyncOnTheService, SizesScaleTheFirstScenesAndAWorldWithoutSizesResetsItsScales) {
  SceneWorld service;
  // The command carries only current sizes; the base sizes to divide by come from the model of the
  // simulator stored in the world.
  tarvensim::TarvenSim sim;
  sim.set_model(test::model_from_mjcf(kBallAndBox));
  service.world.insert_resource(std::move(sim));
  // Three scenes against two size entries cover the three outcomes: rescaled, reset and untouched.
  for (int scene = 0; scene < 3; ++scene) service.spawn_scene(0, 0, 2);
  for (const auto& scene : service.scenes)
    for (const af::ecs::Entity geometry : scene.geometries)
      service.world.get_mut<af::transform::Transform>(geometry).value()->scale = {7, 7, 7};
  // Scene 0: the ball 0.1 → 0.3 and the box (1, 2, 4) → (2, 2, 2); scene 1: no
  // overrides; scene 2 has no entry.
  UpdateGeomVisualScales({std::vector<std::array<float, 3>>{{0.3f, 0, 0}, {2, 2, 2}}, std::nullopt})
      .apply(service.world);
  const auto scale = [&](std::size_t scene, std::size_t geometry) {
    return service.at(service.scenes[scene].geometries[geometry]).scale;
  };
  // The ball's only size is its radius, so 0.3 / 0.1 = 3 applies to all three axes.
  EXPECT_TRUE(scale(0, 0).isApprox(Eigen::Vector3f(3, 3, 3)));
  // Per axis the box gives 2/1, 2/2 and 2/4, that is 2, 1 and 0.5.
  EXPECT_TRUE(scale(0, 1).isApprox(Eigen::Vector3f(2, 1, 0.5f)));
  // An empty entry means the world is back at the model's sizes, so the earlier 7 must give way to
  // exactly 1.
  EXPECT_EQ(scale(1, 0), Eigen::Vector3f::Ones());
  EXPECT_EQ(scale(1, 1), Eigen::Vector3f::Ones());
  // Without an entry the scene is not visited, so the 7 set above remains.
  EXPECT_EQ(scale(2, 0), Eigen::Vector3f::Constant(7));
}

}  // namespace
}  // namespace tarven_render::transform
