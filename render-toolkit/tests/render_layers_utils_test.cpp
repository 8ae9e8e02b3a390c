/*
 * Checks how render layers of meshes and cameras are computed and written to the ECS world. Layers
 * come in blocks of one stride per world: group g of world k is layer k · stride + g. With n
 * worlds, the system camera sees blocks 0 to n, and the scene camera of world k sees blocks k and
 * n + k. update_cameras_render_layers takes the groups from a bit mask and applies the same sets
 * to the cameras.
 */
#include <gtest/gtest.h>

#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_layers_utils {
namespace {

using app_framework::ecs::Entity;
using app_framework::ecs::World;
using app_framework::render::RenderLayers;
using Layers = std::vector<std::size_t>;
using namespace spawn::camera;

Layers sorted(Layers layers) {
  std::sort(layers.begin(), layers.end());
  return layers;
}

TEST(RenderLayersUtils, LayerSetsOfMeshesAndCameras) {
  const std::size_t groups[] = {0, 1, 2};
  EXPECT_EQ(render_layers_for_mesh(2, 3).layers(), (Layers{19}));
  EXPECT_EQ(calculate_system_camera_render_layers(groups, 4, 8).layers(),
            sorted({0, 1, 2, 32, 33, 34, 8, 9, 10, 16, 17, 18, 24, 25, 26}));
  // World 2 of 4 with stride 8 gives blocks 2 and 4 + 2 = 6, which start at layers 16 and 48.
  EXPECT_EQ(calculate_scence_camera_render_layers(groups, 2, 4, 8).layers(), (Layers{16, 17, 18, 48, 49, 50}));
  EXPECT_EQ(default_system_render_layers(1, 8).layers(), (Layers{0, 1, 2, 8, 9, 10}));
  EXPECT_EQ(default_system_render_layers(4, 8), calculate_system_camera_render_layers(groups, 4, 8));
  EXPECT_EQ(default_system_render_layers(0, 8), RenderLayers::none()) << "no world";
  EXPECT_EQ(calculate_system_camera_render_layers({}, 3, 8), RenderLayers::none()) << "no group";
  const std::size_t repeated[] = {2, 0, 2};
  EXPECT_EQ(calculate_scence_camera_render_layers(repeated, 0, 1, 8).layers(), (Layers{0, 2, 8, 10}))
      << "order does not matter, duplicates fold";
}

/// Two worlds with a system camera and one scene camera each.
struct CameraWorld {
  // Two SceneMeta entities make the world count 2. That fixes the expected blocks: 0, 8 and 16 for
  // the system camera, 8 and (2 + 1) · 8 = 24 for scene1.
  CameraWorld() {
    world.spawn(scene::SceneMeta{});
    world.spawn(scene::SceneMeta{});
    system = world.spawn(SystemCamera{}, RenderLayers());
    scene1 = world.spawn(SceneCamera{}, WorldId{1}, RenderLayers());
  }
  Layers of(Entity camera) const { return world.get<RenderLayers>(camera)->layers(); }
  World world;
  Entity system, scene1;
};

TEST(RenderLayersUtils, UpdatingTheCamerasShowsTheMasksGroups) {
  struct Case {
    std::uint32_t mask;
    Layers system, scene1;
  };
  // Mask 0x301 has bits 0, 8 and 9. With stride 8, groups 8 and 9 would fall into the next world's
  // block, so group 0 alone remains.
  for (const Case& c : std::vector<Case>{{0b101, {0, 2, 8, 10, 16, 18}, {8, 10, 24, 26}},
                                         {0, {}, {}},
                                         {0x301, {0, 8, 16}, {8, 24}}}) {  // bits at or above the stride are ignored
    CameraWorld w;
    update_cameras_render_layers(w.world, c.mask, 8);
    EXPECT_EQ(w.of(w.system), c.system) << c.mask;
    EXPECT_EQ(w.of(w.scene1), c.scene1) << c.mask;
  }
}

TEST(RenderLayersUtils, SeveralSystemCamerasAreLeftAlone) {
  CameraWorld w;
  // Layer 5 differs from the default layer 0, so an unwanted write to either system camera would
  // show. The scene camera is updated all the same.
  const Entity second = w.world.spawn(SystemCamera{}, RenderLayers::layer(5));
  update_cameras_render_layers(w.world, 1, 8);
  EXPECT_EQ(w.of(w.system), (Layers{0}));
  EXPECT_EQ(w.of(second), (Layers{5}));
  EXPECT_EQ(w.of(w.scene1), (Layers{8, 24}));
}

TEST(RenderLayersUtils, ASceneCameraWithoutWorldIdBreaksTheInvariant) {
  CameraWorld w;
  w.world.spawn(SceneCamera{}, RenderLayers());
  try {
    update_cameras_render_layers(w.world, 7, 8);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "scence camera without world id");
  }
}

}  // namespace
}  // namespace render_toolkit::render_layers_utils
