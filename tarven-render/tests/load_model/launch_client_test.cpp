// The client half of a launch against scripted services: what it sends, how it takes
// the reply, and how it fails.

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/models.hpp"
#include "support/service_script.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"

namespace tarven_render::client {
namespace {

using namespace std::chrono_literals;
using render_toolkit::io::texture::DynamicTextureEntry;
namespace visuals = velkora_scene_descriptor::visuals;

// The smallest model with something to draw: one free body with a sphere.
constexpr const char* kBall = R"(<mujoco>
  <worldbody>
    <body name="ball" pos="0 0 1"><freejoint/><geom type="sphere" size="0.1"/></body>
  </worldbody>
</mujoco>)";

/// A ball model from "scenes/../ball.xml" with the dynamic texture "screen" and a file
/// texture.
load_model::RenderLaunchSettings ball_launch() {
  tarvensim_core::model::Model model = test::model_from_mjcf(kBall);
  // The path holds a `..` on purpose, so that a cleaned absolute path differs from the one given.
  model.add_module(tarvensim::compiler::FileInfo("scenes/../ball.xml"));
  auto& textures = model.store_mut().try_get_mut<tarvensim_hl::asset::MeshModelSet>()->metadata.textures;
  // Tile width 4, height 2 and 4 channels, the same size the answering service reports. The file
  // texture beside it must not be sent as a dynamic one.
  textures["screen"].source = visuals::TextureDynamic{{4, 2, 4, false}};
  textures["wood"].source = visuals::TextureFile{"wood.png"};
  // The 1 is the repeat count that the launch writes to the log.
  return {std::nullopt, std::move(model), 1, {}};
}

/// What a scripted service saw of the launch it answered.
struct SeenLoad {
  std::filesystem::path path;
  std::vector<std::string> textures;
};

/// A service that answers every launch with two model cameras and the textures
/// "screen" (a 4 × 2 tile in a 2 × 1 atlas) and "unknown", reporting what it received.
platform::desktop::ServiceEntry answering_service(tarven_utils::channel::Sender<SeenLoad> seen) {
  // The sender is captured by value because the returned function runs after this one has
  // returned.
  return [seen](ServiceChannels channels, options::AppOptions) {
    // Serves launches one after another, which lets a test launch several times on one client. The
    // loop ends when no more requests can come.
    while (auto request = channels.requests.recv()) {
      auto* launch = std::get_if<ClientRequest::LoadModel>(&request->value);
      // A request other than a launch, such as the exit, ends the service.
      if (!launch) return;
      auto& load = *launch->command;
      // The path and names are copied out of the request, so the test can look at them after the
      // launch is over.
      SeenLoad got{load.model->store().get<tarvensim::compiler::FileInfo>().path, {}};
      for (const auto& [name, id] : load.textures) got.textures.push_back(name);
      (void)seen.send(std::move(got));
      DynamicTextureEntry screen;
      screen.width = 4;
      screen.height = 2;
      screen.channels = 4;
      // Two instances in two columns give the 2 × 1 atlas, with the row count left at its default.
      screen.per_instance = true;
      screen.atlas_cols = 2;
      screen.instance_count = 2;
      load_model::LoadModelResponse response;
      // Two cameras of scene 0, both active. The test sees them again in the client's camera
      // state.
      response.camera_state.scene_cameras = {{{0, 0}, true}, {{0, 1}, true}};
      response.camera_state.system_position = {1, 2, 3};
      response.textures = {{"screen", screen}, {"unknown", DynamicTextureEntry{}}};
      (void)std::move(load.reply).send(std::move(response));
    }
  };
}

TEST(LaunchOnTheClient, SendsTheAbsolutePathAndTheDynamicTexturesAndTakesTheReply) {
  auto [seen_sender, seen] = tarven_utils::channel::unbounded<SeenLoad>();
  auto app = RenderApp::start(test::headless_options(), answering_service(seen_sender));
  // Made after the start, so the capture is in place for the launch messages checked below.
  tarven_log_testing::LogCapture log;
  ASSERT_TRUE(app->launch(ball_launch()));

  // The wait is bounded, so a service that never saw the launch fails the test instead of hanging
  // it.
  const auto got = seen.recv_timeout(test::kServiceLimit);
  ASSERT_TRUE(got);
  // The client makes the path absolute and folds `scenes/..` away, while the log line below keeps
  // the path as it was given.
  EXPECT_EQ(got->path, std::filesystem::current_path() / "ball.xml");
  EXPECT_EQ(got->textures, std::vector<std::string>{"screen"});
  EXPECT_NE(log.text().find("|info|Loading model: Some(\"scenes/../ball.xml\"), repeat:1\n"), std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("|info|Model loaded\n"), std::string::npos);

  const auto& cameras = app->states().require<camera::CameraStateManager>();
  EXPECT_EQ(cameras.scene_cameras.size(), 2u);
  EXPECT_EQ(cameras.system_position, Eigen::Vector3f(1, 2, 3));
  // The stand-in became the texture's real, all-zero image, to be sent as an update.
  const auto* handle = app->get_texture_handle("screen");
  ASSERT_NE(handle, nullptr);
  // The service reported this texture, but the model has none of that name, so the client made no
  // image for it and must not make one now.
  EXPECT_EQ(app->get_texture_handle("unknown"), nullptr);
  auto& images = app->states().require_mut<asset::AssetSet<asset::image::Image>>();
  const asset::image::Image* image = images.get((*handle)->id());
  ASSERT_NE(image, nullptr);
  // Two tiles of 4 pixels side by side are 8 wide and one row is 2 high. With 4 channels that
  // makes 64 zero bytes.
  EXPECT_EQ(image->pixels, (asset::image::Pixels{8, 2, 4, std::vector<std::uint8_t>(8 * 2 * 4, 0)}));
  EXPECT_EQ(image->texture_descriptor, (asset::image::TextureDescriptor{{4, 2, 2, 1}, 2}));
  EXPECT_EQ(images.take_changes(), (std::map<asset::Id<asset::image::Image>, asset::ModificationStatus>{
                                       {(*handle)->id(), asset::ModificationStatus::Update}}));
}

TEST(LaunchOnTheClient, ALaterLaunchGivesItsTexturesNewImagesAndKeepsTheOtherNames) {
  auto [seen_sender, seen] = tarven_utils::channel::unbounded<SeenLoad>();
  auto app = RenderApp::start(test::headless_options(), answering_service(seen_sender));
  ASSERT_TRUE(app->launch(ball_launch()));
  // The id is copied, since the handle stored under this name is replaced by the third launch.
  const asset::Id<asset::image::Image> first = (*app->get_texture_handle("screen"))->id();

  load_model::RenderLaunchSettings second = ball_launch();
  auto& textures = second.model.store_mut().try_get_mut<tarvensim_hl::asset::MeshModelSet>()->metadata.textures;
  // The second model has no "screen" at all, so nothing in this launch touches the name.
  textures.erase("screen");
  textures["panel"].source = visuals::TextureDynamic{{2, 2, 3, false}};
  ASSERT_TRUE(app->launch(std::move(second)));
  ASSERT_NE(app->get_texture_handle("panel"), nullptr);
  EXPECT_EQ((*app->get_texture_handle("screen"))->id(), first) << "an earlier model's name stays";

  // Launching with "screen" again must give it a new image, and "panel", which this model lacks,
  // must stay.
  ASSERT_TRUE(app->launch(ball_launch()));
  EXPECT_NE((*app->get_texture_handle("screen"))->id(), first) << "a reused name gets the new image";
  EXPECT_NE(app->get_texture_handle("panel"), nullptr);
}

TEST(LaunchOnTheClient, FailsWhenTheServiceDropsTheLoadOrIsGone) {
  struct FailureCase {
    const char* name;
    platform::desktop::ServiceEntry service;
    RenderError error;
  };
  // The two ways to get no reply give different errors. A request that was received and then
  // dropped closes its reply channel and is reported as a failed load, with the channel's message.
  // A service that has ended cannot take the request, which is reported as closed.
  const FailureCase cases[] = {
      {"load dropped",
       [](ServiceChannels channels, options::AppOptions) {
         (void)channels.requests.recv();  // the launch and its reply sender go unanswered
         // Stays in service after dropping the launch, so the error comes from the lost reply and
         // not from a closed service.
         test::serve_until_exit(channels);
       },
       RenderError{RenderError::Other{"Failed to load model, error: channel is empty and sending half is closed"}}},
      {"service gone", [](ServiceChannels, options::AppOptions) {}, RenderError{RenderError::Closed{}}},
  };
  for (const FailureCase& c : cases) {
    auto app = RenderApp::start(test::headless_options(), c.service);
    if (std::holds_alternative<RenderError::Closed>(c.error.value)) {
      // Without this wait the launch could be sent while the service is still ending, and the
      // error would depend on timing.
      ASSERT_TRUE(test::ends_within(app->runner(), test::kServiceLimit));
    }
    EXPECT_EQ(app->launch(ball_launch()), std::unexpected(c.error)) << c.name;
    // The texture images a failed launch made stay.
    EXPECT_NE(app->get_texture_handle("screen"), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace tarven_render::client
