// Scene cameras draw into the images made for them, each seeing only its own world.

#include <gtest/gtest.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "support/camera_models.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "tarvenapp/visual/camera/spawn_cameras.hpp"

namespace {

using namespace app_framework;
using namespace tarvenapp::visual::camera;
using app_framework_testing::PbrCamera;

// Puts one white cube on the render layers of world 1, gives worlds 0 and 1 a camera each with the
// same pose and image size, and reads back both images. World 1's image must show the cube and
// world 0's must not, so the difference can only come from which world each camera sees.
class SceneCameraRenderTest : public app_framework_testing::GpuTest {};

/// The scene cameras of one world with a single 128 × 128 image camera (45°, near 0.1)
/// at (0, 0, 3) looking at the origin.
PbrCamera spawn_world_camera(app::App& app, std::size_t world_index, std::size_t world_count) {
  tarvenapp_test::CameraScene scene;
  scene.cameras = {tarvenapp_test::camera_record("eye", tarvenapp_test::image_target(128, 128), 45.0f)};
  scene.cameras[0].znear = 0.1f;
  const auto model = tarvenapp_test::camera_model(scene);
  const ShareCameraSetting settings = ShareCameraSetting::new_(model, std::nullopt, std::nullopt, false, false, false);
  const ecs::Entity root = app.world().spawn(transform::Transform{});
  ecs::CommandQueue queue;
  ecs::Commands commands(app.world(), queue);
  // The scene has a single camera record, so front() is its entity. The spawn is only recorded
  // here; its components reach the world when the queue is applied.
  const ecs::Entity camera =
      spawn_cameras(commands, model.store().get<tarvensim::plugins::camera::CameraModel>(),
                    app.world().resource<asset::Assets<image::Image>>(), std::nullopt, settings, root,
                    WorldSlot{world_index, world_count})
          .front();
  queue.apply(app.world());
  // Must follow the apply: the pose set here has to replace the spawned one, and the clear colour
  // below needs the Camera component to exist.
  app.world().insert(camera, app_framework_testing::looking_at({0.0f, 0.0f, 3.0f}, Eigen::Vector3f::Zero()));
  // Opaque black makes a pixel no mesh covers read (0, 0, 0), which the tests compare against.
  app.world().get_mut<render::Camera>(camera).value()->clear_color = render::LinearRgba{0, 0, 0, 1};
  return {camera, std::get<render::ImageTarget>(app.world().get<render::Camera>(camera)->target).handle};
}

TEST_F(SceneCameraRenderTest, EachWorldsCameraDrawsItsWorldsMeshIntoItsImage) {
  auto& app = make_app();
  app_framework_testing::add_pbr_plugins(app);
  pbr::StandardMaterial white = pbr::StandardMaterial::from_color({1, 1, 1, 1});
  // No light is spawned, so the cube has to show its plain colour for the white check to hold.
  white.unlit = true;
  const ecs::Entity cube = app_framework_testing::spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), white);
  app.world().insert(cube, render_toolkit::render_layers_utils::render_layers_for_mesh(1, 0));
  const PbrCamera world0 = spawn_world_camera(app, 0, 2);
  const PbrCamera world1 = spawn_world_camera(app, 1, 2);

  const auto seen = app_framework_testing::render_scene(app, world1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->width, 128u);
  const Eigen::Vector2i centre = app_framework_testing::pixel_of(app, world1, Eigen::Vector3f::Zero());
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*seen, centre.x(), centre.y()), {1, 1, 1}, 2))
      << "the unlit white cube";
  // At distance 3 with 45°, the cube's front face reaches at most about 31 of the 64 pixels from
  // centre to edge, so (2, 2) stays background.
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*seen, 2, 2), {0, 0, 0}, 2)) << "the clear colour";

  const auto unseen = app_framework_testing::screenshot(app, world0.target);
  ASSERT_TRUE(unseen);
  // The pixel computed for world 1 serves here too, as both cameras share pose, lens and image
  // size.
  EXPECT_TRUE(app_framework_testing::near_color(app_framework_testing::texel(*unseen, centre.x(), centre.y()), {0, 0, 0}, 2))
      << "world 0's camera does not see world 1's cube";
}

}  // namespace
