// The camera selector's options: the free camera, then each world's live cameras by name
// or by place, prefixed with the world's number when several worlds are on show.

#include "tarvenapp/ui/camera/camera_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_framework/transform/name.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarvenapp::ui::camera {
namespace {

namespace af = app_framework;
using af::ecs::Entity;
using render_toolkit::spawn::camera::SystemCamera;
using render_toolkit::spawn::camera::WindowCamera;

/// A world of `worlds` spawned scenes, each with a named window camera "front", an
/// unnamed image camera, a camera despawned since and another unnamed window camera;
/// `system_cameras` entities carry SystemCamera.
struct Cameras {
  // Every scene lists its cameras in the same fixed order, since the labels expected below depend
  // on the position in that list and not on the entity.
  Cameras(int worlds, int system_cameras) {
    for (int i = 0; i < system_cameras; ++i) system.push_back(world.spawn(SystemCamera{}, WindowCamera{}));
    render::RenderWorld render_world;
    for (int w = 0; w < worlds; ++w) {
      scene::SceneVisualization scene;
      scene.world_index = static_cast<std::size_t>(w);
      // The id is listed in the scene first and despawned afterwards, so `cameras` keeps a stale
      // entity in its third place.
      const Entity gone = world.spawn_empty();
      scene.cameras = {world.spawn(WindowCamera{}, af::transform::Name{"front"}), world.spawn_empty(), gone,
                       world.spawn(WindowCamera{})};
      // The dead camera gets no label but still takes up its number: the unnamed ones are "Scene
      // Camera 2" and "Scene Camera 4", their places counted from 1, with no 3.
      world.despawn(gone);
      render_world.scenes.push_back(world.spawn(scene));
    }
    // The resource is inserted even for zero worlds, so that case tests an empty scene list and
    // not an absent resource.
    world.insert_resource(render_world);
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const CameraOption& option : camera_options(world)) out.push_back(option.label);
    return out;
  }

  af::ecs::World world;
  std::vector<Entity> system;
};

TEST(CameraOptions, LabelsNameTheFreeCameraAndEachWorldsLiveCamerasInOrder) {
  const struct {
    const char* name;
    int worlds, system_cameras;
    std::vector<std::string> labels;
  } cases[] = {
      {"one world", 1, 1, {"Free", "front", "Scene Camera 2", "Scene Camera 4"}},
      {"two worlds",
       2,
       1,
       {"Free", "World 0 / front", "World 0 / Scene Camera 2", "World 0 / Scene Camera 4", "World 1 / front",
        "World 1 / Scene Camera 2", "World 1 / Scene Camera 4"}},
      {"two system cameras: no free camera", 1, 2, {"front", "Scene Camera 2", "Scene Camera 4"}},
      {"no system camera, no scene", 0, 0, {}},
  };
  // A fresh world per case keeps the entities of one case out of the next one's options.
  for (const auto& c : cases) EXPECT_EQ(Cameras(c.worlds, c.system_cameras).labels(), c.labels) << c.name;
}

TEST(CameraOptions, AnOptionCarriesItsOwnerAndWhetherItRendersIntoAnImage) {
  Cameras cameras(1, 1);
  const Entity viewport = cameras.world.spawn_empty();
  const Entity front = cameras.world.get<scene::SceneVisualization>(cameras.world.resource<render::RenderWorld>().scenes[0])->cameras[0];
  // Inserting again replaces the camera's WindowCamera, which now names `viewport` as its owner;
  // the name "front" stays on the entity.
  cameras.world.insert(front, WindowCamera{viewport, std::nullopt});
  const std::vector<CameraOption> options = camera_options(cameras.world);
  ASSERT_EQ(options.size(), 4u);
  EXPECT_EQ(options[0].camera, cameras.system[0]);
  EXPECT_EQ(options[1].owner, viewport);
  EXPECT_FALSE(options[1].is_image_output);
  // The second camera was spawned empty. Having no WindowCamera, it has no owner and counts as
  // rendering into an image.
  EXPECT_EQ(options[2].owner, std::nullopt);
  EXPECT_TRUE(options[2].is_image_output);

  EXPECT_EQ(displayed_camera_label(options, front), "front");
  EXPECT_EQ(displayed_camera_label(options, std::nullopt), "Select Camera");
  // `viewport` is a live entity and even owns a camera, yet the lookup goes by the camera's
  // entity, so the placeholder is returned.
  EXPECT_EQ(displayed_camera_label(options, viewport), "Select Camera") << "not a camera of the options";
}

}  // namespace
}  // namespace tarvenapp::ui::camera
