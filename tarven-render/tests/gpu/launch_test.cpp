// Launching a model on the real render service, headless on lavapipe, checked through
// probes of the service world.

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/transform/transform.hpp"
#include "support/models.hpp"
#include "support/service_probe.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/load_model/models_on_loading.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarven_render::client {
namespace {

namespace af = app_framework;
using namespace std::chrono_literals;
using Offsets = std::vector<std::array<float, 3>>;

// Parses the model afresh on each call, so every launch gets settings it can consume.
load_model::RenderLaunchSettings launch_of(std::size_t repeat, std::optional<Offsets> offsets = std::nullopt) {
  return {std::move(offsets), test::model_from_mjcf(test::kTwoCameraArm), repeat, {}};
}

std::unique_ptr<RenderApp> headless_client() { return RenderApp::start(test::headless_options()); }

/// The translation of the root of every spawned scene's visuals, in scene order.
std::vector<Eigen::Vector3f> scene_offsets(af::ecs::World& world) {
  // The pointers are dereferenced unchecked: a probe using this relies on each listed scene having
  // its visualization and that root having a transform. The vectors are copied out, so the answer
  // stays valid once the service moves on.
  std::vector<Eigen::Vector3f> offsets;
  for (const af::ecs::Entity scene : world.resource<tarvenapp::render::RenderWorld>().scenes) {
    const af::ecs::Entity root = world.get<tarvenapp::scene::SceneVisualization>(scene)->root;
    offsets.push_back(world.get<af::transform::Transform>(root)->translation);
  }
  return offsets;
}

TEST(Launch, SpawnsOneScenePerInstanceAtItsOffsetAndMirrorsTheModelsCameras) {
  // Both cases share one app. The second expects exactly two scenes, so it also shows that the
  // three from the first launch do not linger.
  auto app = headless_client();
  struct SpawnCase {
    const char* name;
    std::size_t repeat;
    std::optional<Offsets> offsets;
    std::vector<Eigen::Vector3f> placed;
  };
  const SpawnCase cases[] = {
      {"repeat 3 without offsets", 3, std::nullopt, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"repeat 2 with offsets", 2, Offsets{{1, 0, 0}, {0, 2, 0}}, {{1, 0, 0}, {0, 2, 0}}},
  };
  for (const SpawnCase& c : cases) {
    ASSERT_EQ(app->launch(launch_of(c.repeat, c.offsets)), (std::expected<void, RenderError>{})) << c.name;
    EXPECT_EQ(test::ask_service<std::vector<Eigen::Vector3f>>(*app, scene_offsets), c.placed) << c.name;
    const auto& cameras = app->states().require<camera::CameraStateManager>();
    // The count stays at the model's two cameras whether the model is repeated three times or
    // twice: the client lists cameras for scene 0 only, and each starts active.
    EXPECT_EQ(cameras.scene_cameras.size(), 2u) << c.name;
    for (const auto& [index, active] : cameras.scene_cameras) EXPECT_TRUE(index.scene == 0 && active) << c.name;
  }
}

TEST(Launch, RefusesBadCountsBeforeSendingAnything) {
  auto app = headless_client();
  struct RefusalCase {
    std::size_t repeat;
    std::optional<Offsets> offsets;
    const char* message;
  };
  // Three offsets for two instances break the rule that the lengths match; zero instances are
  // refused even with no offsets given.
  const RefusalCase cases[] = {
      {2, Offsets{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "repeat and scene_options length must be same"},
      {0, std::nullopt, "repeat must be greater than 0"},
  };
  for (const RefusalCase& c : cases)
    EXPECT_EQ(app->launch(launch_of(c.repeat, c.offsets)), std::unexpected(RenderError{RenderError::Other{c.message}}));
  // Checks the pending load as well as the scenes: a launch that was sent but had not spawned yet
  // would leave the scene list empty and go unnoticed otherwise.
  const auto nothing_loaded = [](af::ecs::World& world) {
    return world.resource<tarvenapp::render::RenderWorld>().scenes.empty() &&
           !world.resource<load_model::ModelsOnLoading>().pending;
  };
  EXPECT_EQ(test::ask_service<bool>(*app, nothing_loaded), true);
}

TEST(Launch, AModelFromARelativePathReachesTheServiceWithItsAbsoluteNormalisedPath) {
  auto app = headless_client();
  load_model::RenderLaunchSettings settings = launch_of(1);
  // The model is parsed from a string, so this module is what gives it a path. "scenes/.." cancels
  // out, which leaves arm.xml under the current directory.
  settings.model.add_module(tarvensim::compiler::FileInfo("scenes/../arm.xml"));
  ASSERT_TRUE(app->launch(std::move(settings)));
  // The plain auto return type makes this a copy of the path, not a reference into the service's
  // world, which the test thread could not hold on to.
  const auto served_path = [](af::ecs::World& world) {
    const auto& sim = world.resource<tarvensim::TarvenSim>();
    return sim.model->store().get<tarvensim::compiler::FileInfo>().path;
  };
  EXPECT_EQ(test::ask_service<std::filesystem::path>(*app, served_path), std::filesystem::current_path() / "arm.xml");
}

/// Holds the service in its frame until the test opens the gate.
struct Gate final : command::SyncCommand {
  explicit Gate(tarven_utils::channel::Receiver<int> open) : open(std::move(open)) {}
  // Blocks the thread that applies commands, so nothing queued behind this command is handled
  // meanwhile. The received value is ignored; only its arrival matters.
  void apply(af::ecs::World&) && override { (void)open.recv(); }
  tarven_utils::channel::Receiver<int> open;
};

TEST(Launch, ALaunchThatGivesUpFailsAndItsLateReplyIsOnlyLogged) {
  // Declared before the app and so destroyed after it: the capture is still in place while the app
  // shuts down.
  tarven_log_testing::LogCapture log;
  auto app = headless_client();
  auto [open, gate] = tarven_utils::channel::unbounded<int>();
  // The test keeps the sending end and the command owns the receiving one. The sync must come
  // before the launch, so that the service is already stuck, or about to be, when the launch
  // request arrives behind the gate.
  app->states().require_mut<command::CommandQueue>().push(std::make_unique<Gate>(std::move(gate)));
  ASSERT_TRUE(app->sync_inner());

  // The service is held in the gate's frame: no reply can come in time.
  EXPECT_EQ(app->launch(launch_of(1), 100ms),
            std::unexpected(RenderError{RenderError::Other{"Failed to load model, error: timed out waiting on channel"}}));
  // Lets the held frame finish. The service then gets to the launch request, whose waiting side
  // left after 100 ms, and can only log that nobody takes the reply.
  ASSERT_TRUE(open.send(0));
  const std::string warning = "|warning|LoadModelResponse receiver was dropped before scene spawned";
  const auto give_up = std::chrono::steady_clock::now() + test::kServiceLimit;
  // The warning is written by the service's thread at a moment the test cannot know, so the log is
  // polled every 10 ms up to the limit. The check after the loop decides, and prints the whole log
  // on failure.
  while (log.text().find(warning) == std::string::npos && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(log.text().find(warning), std::string::npos) << log.text();
  // The client is free to launch again.
  EXPECT_TRUE(app->launch(launch_of(1)));
}

}  // namespace
}  // namespace tarven_render::client
