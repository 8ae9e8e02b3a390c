// The service half of a launch on a plain world: the pending load and the answer to a
// finished spawn.

#include <chrono>

#include <gtest/gtest.h>

#include "app_framework/transform/transform.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/models.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/load_model/on_scene_spawned.hpp"
#include "tarven_render/load_model/render_load_model_cmd.hpp"
#include "tarven_render/service/deferred_commands.hpp"

namespace tarven_render::load_model {
namespace {

namespace af = app_framework;
using namespace std::chrono_literals;
using Answer = tarven_utils::channel::OneshotReceiver<LoadModelResponse>;

// The two named cameras are what the answer must report as scene cameras. The ball adds a body
// that has none.
constexpr const char* kTwoCameras = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <camera name="side" pos="3 0 1"/>
    <body name="ball" pos="0 0 1"><freejoint/><geom type="sphere" size="0.1"/></body>
  </worldbody>
</mujoco>)";

// The resources a launch and a finished spawn work on, without an app or a running service.
// `apply_launch` leaves a load pending and `spawned` plays the end of the spawn, so a test decides
// the order of the two.
struct ServiceWorld {
  ServiceWorld() {
    world.init_resource<ModelsOnLoading>();
    world.init_resource<service::DeferredCommands>();
    world.init_resource<asset::IdAssetMap>();
    // The answer is built from this simulation's model, which is why the command below can carry
    // an empty one.
    sim.set_model(test::model_from_mjcf(kTwoCameras));
  }
  /// Applies a launch whose client made an image with id 7 for "screen"; its answer.
  Answer apply_launch() {
    auto [reply, answer] = tarven_utils::channel::oneshot<LoadModelResponse>();
    RenderLoadModelCmd command{std::nullopt, std::make_shared<tarvensim_core::model::Model>(), 2, {},
                               {{"screen", asset::Id<asset::image::Image>{7}}}, std::move(reply)};
    // The command is applied at once, but the spawn it queues as a deferred command is not run
    // here.
    EXPECT_TRUE(command.apply(world));
    // A structured binding is not moved by a plain return, so the move is spelled out.
    return std::move(answer);
  }
  void spawned() { on_scene_spawned({{}, sim, world}); }

  af::ecs::World world;
  tarvensim::TarvenSim sim;
};

TEST(LoadOnTheService, ALaunchQueuesOneSpawnOfItsInstancesNotSimulated) {
  // With offsets given, instance i takes offset i: the second stands at (4, 5, 6).
  const auto settings = spawn_settings(std::vector<std::array<float, 3>>{{1, 2, 3}, {4, 5, 6}}, 2, {});
  ASSERT_EQ(settings.instances.size(), 2u);
  EXPECT_EQ(settings.instances[1].offset, Eigen::Vector3f(4, 5, 6));
  for (const auto& instance : settings.instances) {
    EXPECT_FALSE(instance.simulate);
    EXPECT_TRUE(instance.with_cameras && instance.with_lights && instance.show_infinite_planes);
  }
  // Without offsets the repeat count alone sets the number: three equal instances, all at the
  // origin.
  EXPECT_EQ(spawn_settings(std::nullopt, 3, {}).instances, std::vector(3, render_toolkit::scene::SceneInstanceSpec{
                                                                             .offset = Eigen::Vector3f::Zero(),
                                                                             .simulate = false}));
  ServiceWorld service;
  service.apply_launch();
  EXPECT_TRUE(service.world.resource<ModelsOnLoading>().pending);
  EXPECT_FALSE(service.world.resource<service::DeferredCommands>().queue.empty());
}

TEST(LoadOnTheService, ANewerLaunchReplacesThePendingOneWhoseClientFindsItsReplyClosed) {
  ServiceWorld service;
  Answer first = service.apply_launch();
  Answer second = service.apply_launch();
  // The second launch took the pending place and destroyed the first reply sender, so the wait
  // ends with a closed channel and not with a timeout.
  const auto dropped = first.recv_timeout(10ms);
  ASSERT_FALSE(dropped);
  EXPECT_EQ(tarven_utils::channel::message(dropped.error()), "channel is empty and sending half is closed");
  service.spawned();
  EXPECT_TRUE(second.recv_timeout(10ms)) << "the spawn answers the newer launch";
}

TEST(LoadOnTheService, TheAnswerCarriesTheSystemCameraTheModelCamerasAndTheSpawnedTextures) {
  ServiceWorld service;
  // A system camera turned 90° about z, its axes scaled by 2.
  af::transform::GlobalTransform placed;
  // Applied from right to left: scale, turn, then move. The scale is there to show that the
  // answer's rotation comes out free of it.
  placed.affine = Eigen::Translation3f(1, 2, 3) * Eigen::AngleAxisf(0.5f * EIGEN_PI, Eigen::Vector3f::UnitZ()) *
                  Eigen::Scaling(2.0f);
  service.world.spawn(render_toolkit::spawn::camera::SystemCamera{}, placed);
  render_toolkit::io::texture::DynamicTextureMap spawned;
  spawned.textures["screen"].width = 4;
  // The client made no image for "other", so it may appear in the answer but not in the image map.
  spawned.textures["other"].width = 2;
  // Stands for the textures a spawn leaves in the world. They must be there before the spawn is
  // reported as finished.
  service.world.insert_resource(spawned);
  Answer answer = service.apply_launch();
  service.spawned();

  auto response = answer.recv_timeout(10ms);
  ASSERT_TRUE(response);
  const camera::CameraStateManager& cameras = response->camera_state;
  EXPECT_EQ(cameras.system_position, Eigen::Vector3f(1, 2, 3));
  const float half_root = std::sqrt(0.5f);
  // The coefficients are in the order x, y, z, w. A turn of 90° about z has the half angle 45°, so
  // z and w are both √0.5, about 0.707.
  EXPECT_TRUE(cameras.system_rotation.coeffs().isApprox(Eigen::Vector4f(0, 0, half_root, half_root), 1e-6f));
  EXPECT_TRUE(cameras.system_active);
  EXPECT_FALSE(cameras.main_camera);
  EXPECT_EQ(cameras.scene_cameras.size(), 2u);
  for (const auto& [index, active] : cameras.scene_cameras) EXPECT_TRUE(index.scene == 0 && active);
  EXPECT_EQ(response->textures.size(), 2u);
  // The answer takes the texture map out of the world, so a later spawn does not find these
  // entries again.
  EXPECT_FALSE(service.world.contains_resource<render_toolkit::io::texture::DynamicTextureMap>());
  const auto& images = service.world.resource<asset::IdAssetMap>();
  EXPECT_EQ(images.len(), 1u) << "only the texture the client made an image for";
  ASSERT_NE(images.find(asset::Id<asset::image::Image>{7}), nullptr);
  // Id 7 was sent for "screen", and the entry under that id must carry this texture name.
  EXPECT_EQ(images.find(asset::Id<asset::image::Image>{7})->dynamic_texture, "screen");
}

TEST(LoadOnTheService, ASpawnWithNothingPendingOrAGoneClientIsOnlyLogged) {
  ServiceWorld service;
  tarven_log_testing::LogCapture log;
  // No launch was applied, so there is nobody to answer and the call must get by with an error in
  // the log.
  service.spawned();
  EXPECT_NE(log.text().find("|error|No finished signal sender found in ModelsOnLoading\n"), std::string::npos)
      << log.text();
  // The returned receiver is a temporary and dies at the end of this statement, so the reply finds
  // its client gone.
  service.apply_launch();  // its answer is dropped at once
  service.spawned();
  EXPECT_NE(log.text().find("|warning|LoadModelResponse receiver was dropped before scene spawned\n"), std::string::npos)
      << log.text();
  // The pending load is used up even though its answer reached nobody.
  EXPECT_FALSE(service.world.resource<ModelsOnLoading>().pending);
}

}  // namespace
}  // namespace tarven_render::load_model
