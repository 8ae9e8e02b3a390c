// Splat entities of spawned worlds: one per compiled splat and world, on the scene's shared
// cloud handle, placed, layered and named; a splat whose cloud has no handle is skipped
// with an error.

#include "tarvenapp/gsrender/spawn_gaussian_splats.hpp"

#include <gtest/gtest.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/gsplat/cloud_settings.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/compiled_scene.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarvenapp::gsrender {
namespace spawn_splats_test {

namespace af = app_framework;
using af::ecs::Entity;
using tarvenapp::scene::SceneVisualization;

/// An unnamed splat of "room" in the world and a named one of "plant" on the link "pot".
constexpr const char* kScene = R"({
  "name": "splats",
  "assets": {"gaussian_clouds": {"room": {"source": {"path": "clouds/room.ply"}},
                                 "plant": {"source": {"path": "clouds/plant.ply"}}}},
  "hierarchy": {
    "gaussian_splats": [{"asset": "room", "position": [1, 2, 3], "orientation": [0, 0, 0.6, 0.8],
                         "scale": [2, 3, 4], "opacity": 0.25, "splat_scale": 1.5, "group": 3}],
    "bodies": [{"free": {"name": null, "friction_loss": 0, "armature": 0},
                "link": {"name": "pot", "local_translation": [2, 0, 0.3],
                         "geoms": [{"shape": "Sphere", "size": [0.1, 0, 0]}],
                         "gaussian_splats": [{"name": "pot_plant", "asset": "plant", "group": 7}]}}]
  }
})";

// Reads a component for checking. When the entity lacks it, the test is marked failed but keeps
// running, so one missing component does not hide the checks after it.
template <class T>
const T& component(af::ecs::World& world, Entity e) {
  const T* found = world.get<T>(e);
  if (!found) ADD_FAILURE() << "a component is missing";
  // The fallback is static because the function returns a reference: a local default value would
  // be gone by the time the caller reads it. T must therefore be default constructible.
  static const T fallback{};
  return found ? *found : fallback;
}

// Spawns one scene into two worlds and runs the same checks on each. What depends on the world
// (layers, world id, parents) is compared against w, and the cloud ids are gathered for a
// comparison across worlds after the loop.
TEST(SpawnGaussianSplats, EveryWorldGetsItsOwnSplatEntitiesOnTheSharedClouds) {
  tarvenapp_testing::SpawnApp app;
  tarvenapp::io::vsd::SceneLoadingSettings settings;
  // Two default instances ask for two worlds, which is why two scene entities are expected below.
  settings.instances.assign(2, {});
  app.spawn(tarvenapp_test::compile_scene(kScene), settings);
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();
  af::ecs::World& world = app.world();

  const std::vector<Entity>& scenes = app.last_spawn().scenes;
  ASSERT_EQ(scenes.size(), 2u);
  std::vector<af::asset::AssetId<af::gsplat::GaussianCloud>> room_clouds;
  for (std::size_t w = 0; w < 2; ++w) {
    SCOPED_TRACE(w);
    const SceneVisualization& visuals = component<SceneVisualization>(world, scenes[w]);
    // The size is asserted before indexing. Slot 0 holds the splat declared directly under the
    // hierarchy, slot 1 the one declared on the link.
    ASSERT_EQ(visuals.splats.size(), 2u);
    const Entity room = visuals.splats[0], plant = visuals.splats[1];

    // This splat has no name in the scene, so the name is built from its asset: "Gaussian Splat "
    // followed by "room".
    EXPECT_EQ(component<af::transform::Name>(world, room).value, "Gaussian Splat room");
    EXPECT_EQ(component<af::transform::ChildOf>(world, room).parent, visuals.root);
    const auto& pose = component<af::transform::Transform>(world, room);
    EXPECT_EQ(pose.translation, Eigen::Vector3f(1, 2, 3));
    // The scene lists the orientation as x, y, z, w, while Eigen's constructor takes w first, so
    // [0, 0, 0.6, 0.8] becomes (0.8, 0, 0, 0.6). Its norm is already 1 (0.36 + 0.64), so
    // normalising would not change it.
    EXPECT_TRUE(pose.rotation.isApprox(Eigen::Quaternionf(0.8f, 0, 0, 0.6f)));
    EXPECT_EQ(pose.scale, Eigen::Vector3f(2, 3, 4));
    const auto& cloud = component<af::gsplat::CloudSettings>(world, room);
    EXPECT_EQ(cloud.global_opacity, 0.25f);
    EXPECT_EQ(cloud.global_scale, 1.5f);
    // The scene sets none of the next three values; they are what every spawned splat is expected
    // to get here.
    EXPECT_EQ(cloud.class_count, 1u);
    EXPECT_TRUE(cloud.opacity_adaptive_radius);
    EXPECT_FALSE(cloud.aabb);
    // The layers follow from both the world and the splat's group, 3 for the room and 7 for the
    // plant.
    EXPECT_EQ(component<af::render::RenderLayers>(world, room),
              render_toolkit::render_layers_utils::render_layers_for_mesh(w, 3));
    EXPECT_EQ(component<render_toolkit::spawn::camera::WorldId>(world, room).value, w);
    EXPECT_TRUE(world.has<af::transform::GlobalTransform>(room));
    EXPECT_TRUE(world.has<af::transform::InheritedVisibility>(room));
    room_clouds.push_back(component<af::gsplat::GaussianCloudHandle>(world, room).handle.id());

    EXPECT_EQ(component<af::transform::Name>(world, plant).value, "pot_plant");
    ASSERT_EQ(visuals.links.size(), 1u);
    EXPECT_EQ(component<af::transform::ChildOf>(world, plant).parent, visuals.links[0]) << "the pot's link";
    EXPECT_EQ(component<af::render::RenderLayers>(world, plant),
              render_toolkit::render_layers_utils::render_layers_for_mesh(w, 7));
    // The plant gives no opacity in the scene, which must come out as fully opaque.
    EXPECT_EQ(component<af::gsplat::CloudSettings>(world, plant).global_opacity, 1.0f);
  }
  // Equal ids show that both worlds' room splats point at one cloud asset, although their entities
  // are separate.
  EXPECT_EQ(room_clouds[0], room_clouds[1]) << "one load per cloud and scene";
  // Both entities come from the same splat with the same group 3, so only the world can make their
  // layers differ.
  EXPECT_NE(component<af::render::RenderLayers>(world, component<SceneVisualization>(world, scenes[0]).splats[0]),
            component<af::render::RenderLayers>(world, component<SceneVisualization>(world, scenes[1]).splats[0]));
}

// Calls the spawn function directly on a hand-built model, because the case needs a splat whose
// asset name is absent from the handle map.
TEST(SpawnGaussianSplats, ASplatWhoseCloudHasNoHandleIsSkippedWithAnErrorAndTheOthersSpawn) {
  tarvensim::plugins::gaussian_splat::model::GaussianSplatModel model;
  model.splats.resize(2);
  model.splats[0].splat.asset = "lost";
  model.splats[1].splat.asset = "kept";
  af::asset::Assets<af::gsplat::GaussianCloud> clouds;
  // Only "kept" gets a handle, to an empty cloud; "lost" is in the model but not in this map.
  const GaussianSplatRenderAssets assets{{"kept", clouds.add({})}};

  // The capture has to exist before the spawn call, or the error logged there would be missed.
  tarven_log_testing::LogCapture log;
  af::ecs::World world;
  af::ecs::CommandQueue queue;
  af::ecs::Commands commands(world, queue);
  const Entity root = world.spawn();
  const std::vector<Entity> links;
  const std::vector<Entity> spawned = spawn_gaussian_splats(commands, model, assets, {links, root}, 0);
  // The spawn function only records commands. Until the queue is applied, the world does not hold
  // the components read below.
  queue.apply(world);

  // The skipped splat leaves no placeholder in the result, so spawned[0] is the model's second
  // splat and result indices need not match splat indices.
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(component<af::transform::Name>(world, spawned[0]).value, "Gaussian Splat kept");
  EXPECT_NE(log.text().find("error|Gaussian splat asset 'lost' was compiled but has no render handle."),
            std::string::npos)
      << log.text();
}

}  // namespace spawn_splats_test
}  // namespace tarvenapp::gsrender
