// Cameras of a launched model on the real render service, headless on lavapipe.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/transform/transform.hpp"
#include "support/models.hpp"
#include "support/service_probe.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"

namespace tarven_render::camera {
namespace {

namespace af = app_framework;

// Checks that the client's camera state and the cameras in the service world agree. The tests
// launch a model through RenderApp and then read the client's CameraStateManager, ask the service
// for its enabled flags, or check which camera indices are refused. A change made on the client
// needs a sync to reach the service, and the system camera's pose comes back to the client during
// later syncs.
constexpr const char* kThreeCameras = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <camera name="side" pos="3 0 1"/>
    <camera name="top" pos="0 0 4"/>
    <geom type="box" size="0.2 0.2 0.2"/>
  </worldbody>
</mujoco>)";

std::unique_ptr<client::RenderApp> launched_three_cameras() {
  auto app = client::RenderApp::start(test::headless_options());
  // EXPECT rather than ASSERT, because a fatal ASSERT returns void and cannot be used in a
  // function with a result; after a failed launch the app is still returned.
  EXPECT_TRUE(app->launch({std::nullopt, test::model_from_mjcf(kThreeCameras), 1, {}}));
  return app;
}

/// The enabled flag of each camera of scene 0, in model order.
std::vector<bool> enabled_cameras(af::ecs::World& world) {
  std::vector<bool> flags;
  const af::ecs::Entity scene = world.resource<tarvenapp::render::RenderWorld>().scenes.at(0);
  for (const af::ecs::Entity camera : world.get<tarvenapp::scene::SceneVisualization>(scene)->cameras)
    flags.push_back(world.get<tarvenapp::visual::camera::CameraEnabled>(camera)->value);
  return flags;
}

TEST(CameraService, ALaunchedThreeCameraModelIsMirroredWithEveryCameraActive) {
  auto app = launched_three_cameras();
  const auto& mirror = app->states().require<CameraStateManager>();
  // Keys pair the scene index with the camera index; the single scene has cameras 0 to 2.
  EXPECT_EQ(mirror.scene_cameras,
            (std::map<MainCameraIndex, bool, MainCameraIndexOrder>{{{0, 0}, true}, {{0, 1}, true}, {{0, 2}, true}}));
  EXPECT_TRUE(mirror.system_active);
  EXPECT_FALSE(mirror.main_camera);
  EXPECT_EQ(test::ask_service<std::vector<bool>>(*app, enabled_cameras), (std::vector<bool>{true, true, true}));
}

TEST(CameraService, ASwitchedOffSceneCameraIsOffOnTheServiceAfterTheNextFrame) {
  auto app = launched_three_cameras();
  // Scene 0, camera 1: only the middle flag may go false, which shows that the index reaches the
  // right camera.
  ASSERT_TRUE(app->set_camera_active(0, 1, false));
  ASSERT_TRUE(app->sync_inner());  // applied after that frame's update
  EXPECT_EQ(test::ask_service<std::vector<bool>>(*app, enabled_cameras), (std::vector<bool>{true, false, true}));
}

TEST(CameraService, ACameraOfAnEarlierLaunchIsRefusedAfterAModelWithFewerCameras) {
  auto app = launched_three_cameras();
  constexpr const char* kOneCamera = R"(<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1"/>
    <geom type="box" size="0.2 0.2 0.2"/>
  </worldbody>
</mujoco>)";
  ASSERT_TRUE(app->launch({std::nullopt, test::model_from_mjcf(kOneCamera), 1, {}}));
  // Index 2 was valid for the first model; the second has only camera 0, so the check must use the
  // cameras of the latest launch.
  EXPECT_EQ(app->set_camera_active(0, 2, false), std::unexpected(std::string("invalid scene camera index")));
  EXPECT_EQ(app->set_main_camera(2), std::unexpected(std::string("invalid scene camera index")));
  EXPECT_TRUE(app->set_camera_active(0, 0, false));
}

TEST(CameraService, AViewReachesTheMirrorThroughThePoseReportAtTheViewsDistance) {
  auto app = launched_three_cameras();
  const Eigen::Vector3f lookat(0.5f, -0.5f, 0.2f);
  app->set_system_camera_view(lookat, 3.0f, 30.0f, 45.0f);
  // Held as a reference so that the loop below sees the values each sync writes.
  const auto& mirror = app->states().require<CameraStateManager>();
  EXPECT_EQ(mirror.system_position, Eigen::Vector3f::Zero()) << "unchanged until reported";
  // The camera sits on the sphere of radius 3 around the look-at point, looking at it:
  // its forward axis −z, turned by the reported rotation, points from it to lookat.
  bool reported = false;
  // The pose may take several syncs to come back, so up to ten are tried.
  for (int frame = 0; frame < 10 && !reported; ++frame) {
    ASSERT_TRUE(app->sync_inner());
    // The starting position, zero, is √0.54 ≈ 0.73 from the look-at point, so it cannot be
    // mistaken for the reported one at distance 3.
    reported = std::abs((mirror.system_position - lookat).norm() - 3.0f) < 1e-4f;
  }
  ASSERT_TRUE(reported) << mirror.system_position.transpose();
  const Eigen::Vector3f forward = mirror.system_rotation * -Eigen::Vector3f::UnitZ();
  EXPECT_TRUE(forward.isApprox((lookat - mirror.system_position).normalized(), 1e-4f)) << forward.transpose();
  EXPECT_NEAR(mirror.system_rotation.norm(), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace tarven_render::camera
