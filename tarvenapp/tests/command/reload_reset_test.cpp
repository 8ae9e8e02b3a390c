// Reloading the scene on show from its file with the current worlds, and resetting every
// world, headless through the asset server over testdata/tarvenapp/loading.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "support/loading_app.hpp"
#include "support/sim_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/command/reload_model_file.hpp"
#include "tarvenapp/command/reset_all_scenes.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarven_testing/scratch_folder.hpp"

namespace tarvenapp_test {
namespace {

using render_toolkit::scene::SceneInstanceSpec;
using render_toolkit::scene::SceneMeta;
using tarvenapp::command::ReloadModelFile;
using tarvenapp::command::ResetAllScenes;

// Queues a command and applies the queue at once, so its direct effects can be checked as soon as
// the call returns; a load that it starts still needs `finish()`. For a reload, `reload_request`
// reads the file path and the instance specs back from the world, ReloadModelFile starts a load
// with them, and the new scene replaces the old one. A reset works on the simulator's instances
// and leaves the scene's entities and specs as they are. The tests open a log capture just before
// the command, so that earlier loads are not counted.
template <class Command>
void apply(af::app::App& app, Command command) {
  af::ecs::CommandQueue queue;
  af::ecs::Commands(app.world(), queue).queue(std::move(command));
  queue.apply(app.world());
}

// Lists the specs in the order the query yields them. The tests compare whole lists, so a changed
// order would fail as well as a changed spec.
std::vector<SceneInstanceSpec> scene_specs(af::ecs::World& world) {
  std::vector<SceneInstanceSpec> specs;
  for (const auto& [meta] : af::ecs::query<SceneMeta>(world).items()) specs.push_back(meta.instance);
  return specs;
}

/// Three worlds at offsets, each with other switches (the second one not simulated).
std::vector<SceneInstanceSpec> three_worlds() {
  // World 0 keeps the defaults and the other two differ from it in different fields, so a lost or
  // swapped spec shows up in a comparison.
  std::vector<SceneInstanceSpec> specs(3);
  specs[1].offset = {2.0f, 0.0f, 0.0f};
  specs[1].simulate = false;
  specs[1].with_lights = false;
  specs[2].offset = {0.0f, -3.0f, 0.5f};
  specs[2].with_cameras = false;
  specs[2].show_infinite_planes = false;
  return specs;
}

TEST(ReloadModelFile, ThreeWorldsAtOffsetsReloadTheSameFileWithTheirSpecs) {
  LoadingApp app;
  tarvenapp::io::vsd::SceneLoadingSettings settings;
  settings.instances = three_worlds();
  // These three are set away from what the request must hold later (0, true, true), so a value
  // carried over would be noticed.
  settings.simplify = 1;
  settings.ssgi = false;
  settings.lights_on_system_layers = false;
  app.open("scenes/plain.xml", settings);
  ASSERT_TRUE(app.finish());
  ASSERT_EQ(app.happened->back(), "Spawned 2 3");

  // Reading the request starts no load, so its content can be checked before the command acts on
  // it.
  const std::optional<tarvenapp::command::ReloadRequest> request = tarvenapp::command::reload_request(app.app.world());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path, std::filesystem::path("scenes/plain.xml"));
  EXPECT_EQ(request->settings.instances, three_worlds());
  // The scene-wide switches are not kept: a reload has every one on and no simplification.
  EXPECT_EQ(request->settings.simplify, 0);
  EXPECT_TRUE(request->settings.ssao && request->settings.ssgi && request->settings.oit &&
              request->settings.directional_shadows && request->settings.lights_on_system_layers);

  const tarven_log_testing::LogCapture log;
  // Emptied so that `front()` and `back()` below speak of the reload and not of the first load.
  app.happened->clear();
  apply(app.app, ReloadModelFile{});
  EXPECT_EQ(count_of(log.text(), "tarvenapp::command|info|Reloading model file: scenes/plain.xml"), 1) << log.text();
  ASSERT_TRUE(app.finish());
  EXPECT_EQ(app.happened->back(), "Spawned 2 3");
  EXPECT_EQ(app.happened->front(), "LoadingDescriptor");
  EXPECT_EQ(scene_specs(app.app.world()), three_worlds()) << "the reloaded scene replaced the old one";
  EXPECT_THAT(*app.errors, ::testing::IsEmpty());
}

TEST(ReloadModelFile, ASceneOfANamedSourceReloadsThroughThatSource) {
  const tarven_testing::ScratchFolder scratch("tarvenapp_reload_empty");
  const std::filesystem::path& empty = scratch.path();
  LoadingApp app(empty);
  app.app.world().resource<af::asset::AssetServer>().add_source(
      "lab", std::make_shared<af::asset::FileAssetReader>(loading_fixtures(), af::asset::UnapprovedPathMode::Deny));
  app.open("lab://scenes/plain.xml");
  ASSERT_TRUE(app.finish());
  ASSERT_EQ(app.happened->back(), "Spawned 1 1");

  const tarven_log_testing::LogCapture log;
  app.happened->clear();
  apply(app.app, ReloadModelFile{});
  EXPECT_EQ(count_of(log.text(), "Reloading model file: lab://scenes/plain.xml"), 1) << log.text();
  ASSERT_TRUE(app.finish());
  EXPECT_EQ(app.happened->back(), "Spawned 1 1") << "the default source holds no such file";
}

TEST(ReloadModelFile, AModelNotCompiledFromAFileIsNotReloadedAndNothingIsLogged) {
  LoadingApp app;
  ASSERT_EQ(tarvenapp::command::reload_request(app.app.world()), std::nullopt) << "no model";
  // Puts a model straight into the simulator, so its store has no FileInfo. The ASSERT below
  // confirms this, as the rest of the test depends on it.
  app.sim().set_model(arm_model());
  app.sim().alloc_instance();
  ASSERT_EQ(app.sim().model->store().try_get<tarvensim::compiler::FileInfo>(), nullptr);
  const tarven_log_testing::LogCapture log;
  apply(app.app, ReloadModelFile{});
  // Checked right after the command, without `finish()`, as there must be no load to wait for.
  EXPECT_FALSE(app.loading());
  EXPECT_EQ(log.text(), "");
  EXPECT_THAT(*app.errors, ::testing::IsEmpty());
}

TEST(ReloadModelFile, AReloadWhileALoadRunsIsRefusedAsBusy) {
  LoadingApp app;
  app.open("scenes/plain.xml");
  // The first load must be complete, as otherwise there would be no model from a file and the
  // reload would stop for that reason instead.
  ASSERT_TRUE(app.finish());
  app.happened->clear();
  // Started and left unfinished, so that it is still running when the reload arrives.
  app.open("scenes/s.xml");
  const tarven_log_testing::LogCapture log;
  apply(app.app, ReloadModelFile{});
  EXPECT_EQ(count_of(log.text(), "Loading system is busy, please wait."), 1) << log.text();
  ASSERT_TRUE(app.finish());
  // A refused reload is dropped, not kept for later: even after the running load has ended,
  // plain.xml has not been loaded again. The capture began after the first load, so that one is
  // not counted.
  EXPECT_EQ(count_of(log.text(), "Loading VSD from: scenes/plain.xml"), 0) << "only s.xml loaded";
}

TEST(ResetAllScenes, EveryWorldStartsOverAndTheSceneEntitiesStay) {
  LoadingApp app;
  tarvenapp::io::vsd::SceneLoadingSettings settings;
  settings.instances.resize(3);
  app.open("scenes/plain.xml", settings);
  ASSERT_TRUE(app.finish());
  tarvensim::TarvenSim& sim = app.sim();
  ASSERT_EQ(sim.instances.instances.size(), 3u);
  const tarvensim_hl::model::SceneTreeViewer view(*sim.model);
  const auto ball = view.get_link_by_name("ball");
  // The height in world 0 serves for all three worlds, as they hold the same model in the same
  // start state.
  const double start_z = ball.get_pose(sim.instances.instances[0].state).position.z();
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(sim.step().has_value());
  // Brings the link poses up to date with the stepped state before they are read.
  sim.forward_kinematics();
  // Makes sure that the ball has moved, as otherwise the check after the reset would pass without
  // a reset.
  ASSERT_LT(ball.get_pose(sim.instances.instances[0].state).position.z(), start_z);
  const std::size_t entities = app.app.world().entity_count();
  const std::vector<SceneInstanceSpec> specs = scene_specs(app.app.world());

  const tarven_log_testing::LogCapture log;
  apply(app.app, ResetAllScenes{});
  EXPECT_EQ(count_of(log.text(), "tarvenapp::command|info|Resetting all scenes"), 1) << log.text();
  for (const tarvensim::SceneInstance& instance : sim.instances.instances) {
    // Compared exactly, since the start state is restored and not approached. No
    // `forward_kinematics` call comes in between, so the reset itself must leave the link poses
    // current.
    EXPECT_EQ(ball.get_pose(instance.state).position.z(), start_z);
    EXPECT_EQ(instance.sim_time, tarvensim::Duration{});
    EXPECT_EQ(steps_of(instance), 0u);
  }
  EXPECT_EQ(app.app.world().entity_count(), entities);
  EXPECT_EQ(scene_specs(app.app.world()), specs);
  // From the start again: free fall, z = z0 − g t²/2 after 20 steps of the model's time step.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(sim.step().has_value());
  sim.forward_kinematics();
  // The step is read from the model, so the expected height follows the file. With a step of 0.002
  // s, for example, t is 0.04 s and the fall 9.81 · 0.0016 / 2, about 7.8 mm. An Euler step that
  // updates velocity first would land about 0.4 mm lower, well within the tolerance of 2 mm.
  const double dt = sim.model->store().get<tarvensim_core::model::options::Options>().timestep;
  const double t = 20 * dt;
  // Looks at world 2, not at world 0 from which `start_z` came, so a reset that reached only the
  // first world would fail here.
  EXPECT_NEAR(ball.get_pose(sim.instances.instances[2].state).position.z(), start_z - 9.81 * t * t / 2, 2e-3);
}

}  // namespace
}  // namespace tarvenapp_test
