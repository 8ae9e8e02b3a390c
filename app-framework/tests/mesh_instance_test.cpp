/*
 * Spawns meshes in an app and checks what each update extracts into the render app's
 * RenderMeshInstances. An instance is looked up by the id in its entity's RenderEntity, not by the
 * entity itself. Three updates in a row show the previous transform following the current one a
 * frame behind. The last test checks the bounds of VisibilityRange without an app.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/mesh_plugin.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"

namespace {

using namespace app_framework;
using mesh::Mesh3d;
using mesh::RenderMeshInstances;

TEST(MeshInstances, AnInstanceCarriesLastFramesTransformAndItsMarkers) {
  app::App app;
  app.add_plugins(transform::TransformPlugin{});
  app.add_plugins(render::RenderPlugin{});
  app.add_plugins(mesh::MeshPlugin{});
  auto handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(mesh::cuboid({0.5f, 0.5f, 0.5f}));
  const ecs::Entity cube = app.world().spawn(Mesh3d{handle}, transform::Transform::from_xyz(1, 0, 0));
  const ecs::Entity hidden = app.world().spawn(Mesh3d{handle}, transform::Visibility{transform::Visibility::Mode::Hidden});
  app.update();
  // This reference and the twin's id are used again after later updates, so the test relies on the
  // resource staying in place and on the cube keeping its render entity.
  const auto& instances = render::render_app(app).world().resource<RenderMeshInstances>();
  const ecs::Entity twin = app.world().get<render::RenderEntity>(cube)->id;
  ASSERT_EQ(instances.instances.size(), 1u) << "the hidden mesh is not extracted";
  // The hidden entity has a RenderEntity too; it just has no instance under that id.
  EXPECT_FALSE(instances.get(app.world().get<render::RenderEntity>(hidden)->id));
  const mesh::RenderMeshInstance* first = instances.get(twin);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->world_from_local.translation(), Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(first->previous_world_from_local.translation(), Eigen::Vector3f(1, 0, 0)) << "first frame: the same";
  EXPECT_EQ(first->mesh, handle.id());
  EXPECT_TRUE(first->shadow_caster);
  EXPECT_TRUE(first->shadow_receiver);
  EXPECT_TRUE(first->frustum_culling);
  EXPECT_EQ(first->layers, render::RenderLayers());

  // The move and the four inserts all come before the next update, so a single extraction must
  // pick up all of them.
  app.world().get_mut<transform::Transform>(cube).value()->translation = {2, 0, 0};
  app.world().insert(cube, mesh::NotShadowCaster{});
  app.world().insert(cube, mesh::NotShadowReceiver{});
  app.world().insert(cube, mesh::NoFrustumCulling{});
  app.world().insert(cube, render::RenderLayers::layer(8));
  app.update();
  // Looked up again after the update; the pointer from the first frame is not reused.
  const mesh::RenderMeshInstance* moved = instances.get(twin);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->world_from_local.translation(), Eigen::Vector3f(2, 0, 0));
  EXPECT_EQ(moved->previous_world_from_local.translation(), Eigen::Vector3f(1, 0, 0));
  EXPECT_FALSE(moved->shadow_caster);
  EXPECT_FALSE(moved->shadow_receiver);
  EXPECT_FALSE(moved->frustum_culling);
  EXPECT_EQ(moved->layers, render::RenderLayers::layer(8));
  // Nothing moves in this frame, so the previous position catches up from x = 1 to x = 2 and the
  // mesh shows no motion.
  app.update();
  EXPECT_EQ(instances.get(twin)->previous_world_from_local.translation(), Eigen::Vector3f(2, 0, 0));
}

TEST(MeshInstances, AVisibilityRangeHoldsFromTheStartOfItsStartMarginToTheEndOfItsEndMargin) {
  // The start margin is 1 to 2 and the end margin 5 to 6. Distances within either margin count as
  // inside; the outer bounds are half-open, so 1.0 is in and 6.0 is out.
  const mesh::VisibilityRange range{{1.0f, 2.0f}, {5.0f, 6.0f}};
  for (const auto& [distance, inside] : std::vector<std::pair<float, bool>>{
           {0.5f, false}, {1.0f, true}, {1.5f, true}, {5.5f, true}, {6.0f, false}, {100.0f, false}})
    EXPECT_EQ(range.contains(distance), inside) << distance;
}

}  // namespace
