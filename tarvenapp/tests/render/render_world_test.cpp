// A main-camera index names a camera through the scene list and the world's cameras.

#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace {

using tarvenapp::render::MainCameraIndex;
using tarvenapp::scene::SceneVisualization;
using Entity = app_framework::ecs::Entity;

// The first number picks a scene from the list, the second a camera in that scene's
// SceneVisualization. {1, 1} therefore means b1, the second camera of the second scene.
TEST(MainCameraIndexTest, NamesTheCameraOfItsWorld) {
  app_framework::ecs::World world;
  const Entity a0 = world.spawn_empty(), b0 = world.spawn_empty(), b1 = world.spawn_empty();
  SceneVisualization first, second;
  first.cameras = {a0};
  second.cameras = {b0, b1};
  // The third scene entity exists but carries no SceneVisualization, so {2, 0} passes the list's
  // bounds and fails at the component.
  const std::vector<Entity> scenes{world.spawn(first), world.spawn(second), world.spawn_empty()};

  EXPECT_EQ((MainCameraIndex{0, 0}.get_entity(scenes, world)), a0);
  EXPECT_EQ((MainCameraIndex{1, 1}.get_entity(scenes, world)), b1);
  EXPECT_EQ((MainCameraIndex{1, 1}.find_entity(scenes, world)), b1);
  const MainCameraIndex invalid[] = {{0, 1}, {3, 0}, {2, 0}};  // past the cameras, the scenes, no visualisation
  for (const MainCameraIndex& index : invalid) {
    EXPECT_EQ(index.find_entity(scenes, world), std::nullopt);
    // For the same bad index find_entity returns nullopt while get_entity throws; ADD_FAILURE is
    // reached just when get_entity returns normally.
    try {
      index.get_entity(scenes, world);
      ADD_FAILURE() << index.scene << ", " << index.camera;
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_STREQ(fault.what(), "invalid scene entity");
    }
  }
}

}  // namespace
