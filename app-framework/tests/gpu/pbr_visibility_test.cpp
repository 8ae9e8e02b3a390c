#include <gtest/gtest.h>

#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

using namespace app_framework;
using pbr::StandardMaterial;

class PbrVisibilityTest : public GpuTest {};

namespace {

StandardMaterial unlit(float r, float g, float b, float a = 1.0f) {
  StandardMaterial m = StandardMaterial::from_color({r, g, b, a});
  m.unlit = true;
  return m;
}

const pbr::PbrRenderStats& stats(app::App& app) {
  return render::render_app(app).world().resource<pbr::PbrRenderStats>();
}

}  // namespace

TEST_F(PbrVisibilityTest, ACameraOnLayerEightShowsOnlyTheMeshOnLayerEight) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const ecs::Entity left = spawn_mesh(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), unlit(1, 0, 0), {-0.6f, 0, 0});
  const ecs::Entity right = spawn_mesh(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), unlit(0, 1, 0), {0.6f, 0, 0});
  app.world().insert(right, render::RenderLayers::layer(8));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 4.0f}, Eigen::Vector3f::Zero());
  app.world().insert(camera.entity, render::RenderLayers::layer(8));
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  const Eigen::Vector2i l = pixel_of(app, camera, {-0.6f, 0, 0.4f}), r = pixel_of(app, camera, {0.6f, 0, 0.4f});
  EXPECT_EQ(texel(*picture, l.x(), l.y()), (std::array<int, 4>{0, 0, 0, 255})) << "layer 0 is not drawn";
  EXPECT_EQ(texel(*picture, r.x(), r.y()), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(stats(app).queued_items, 1u);
  EXPECT_EQ(render::render_app(app).world().resource<pbr::GpuPreprocessingMode>(), pbr::GpuPreprocessingMode::None)
      << "direct draws";
  (void)left;

  // What the queue drew the view with is open to other passes: the layer-8 mesh, and the
  // view's key (its RGBA8 target, tonemapped in the shader as the camera is not HDR).
  const auto twin = [&](ecs::Entity e) { return app.world().get<render::RenderEntity>(e)->id; };
  const auto* meshes = render::render_app(app).world().get<pbr::ViewMeshes>(twin(camera.entity));
  ASSERT_NE(meshes, nullptr);
  EXPECT_EQ(meshes->visible, std::vector<ecs::Entity>{twin(right)});
  EXPECT_EQ(meshes->key.view_format(), render::TextureFormat::Rgba8Unorm);
  EXPECT_TRUE(meshes->key.has(pbr::MeshPipelineKey::TONEMAP_IN_SHADER));
  EXPECT_FALSE(meshes->key.has(pbr::MeshPipelineKey::HDR));
}

TEST_F(PbrVisibilityTest, AMeshBeyondItsVisibilityRangeOrOutsideTheFrustumIsNotQueued) {
  auto& app = make_app();
  add_pbr_plugins(app);
  const auto cube = [] { return mesh::cuboid({0.5f, 0.5f, 0.5f}); };
  spawn_mesh(app, cube(), unlit(1, 1, 1));                                     // in view, 5 away
  const ecs::Entity ranged = spawn_mesh(app, cube(), unlit(1, 1, 1), {1, 0, 0});  // in view, beyond 3
  app.world().insert(ranged, mesh::VisibilityRange{{0.0f, 0.0f}, {2.0f, 3.0f}});
  spawn_mesh(app, cube(), unlit(1, 1, 1), {0, 0, 10});  // behind the camera
  spawn_mesh(app, cube(), unlit(1, 1, 1), {8, 0, 0});   // beside the field of view
  const ecs::Entity unculled = spawn_mesh(app, cube(), unlit(1, 1, 1), {-8, 0, 0});
  app.world().insert(unculled, mesh::NoFrustumCulling{});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 5.0f}, Eigen::Vector3f::Zero());
  ASSERT_TRUE(render_scene(app, camera));
  EXPECT_EQ(stats(app).queued_items, 2u) << "the cube at the origin and the one that is never culled";

  app.world().insert(ranged, mesh::VisibilityRange{{0.0f, 0.0f}, {9.0f, 10.0f}});
  app.update();
  EXPECT_EQ(stats(app).queued_items, 3u) << "within its new range";
}

TEST_F(PbrVisibilityTest, EachDistinctKeySpecialisesAPipelineOnce) {
  auto& app = make_app();
  add_pbr_plugins(app);
  auto& materials = app.world().resource<asset::Assets<StandardMaterial>>();
  auto& meshes = app.world().resource<asset::Assets<mesh::Mesh>>();
  const auto opaque = materials.add(unlit(1, 0, 0));
  const auto blended = materials.add(unlit(0, 0, 1, 0.5f));
  const auto cube = meshes.add(mesh::cuboid({0.2f, 0.2f, 0.2f}));
  for (int i = 0; i < 4; ++i)
    app.world().spawn(mesh::Mesh3d{cube}, pbr::MeshMaterial3d<StandardMaterial>{i < 3 ? opaque : blended},
                      transform::Transform::from_xyz(-0.9f + 0.6f * static_cast<float>(i), 0, 0));
  // Another material with the same key shares the pipeline.
  app.world().spawn(mesh::Mesh3d{cube}, pbr::MeshMaterial3d<StandardMaterial>{materials.add(unlit(0, 1, 0))},
                    transform::Transform::from_xyz(0, 0.6f, 0));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 4.0f}, Eigen::Vector3f::Zero());
  ASSERT_TRUE(render_scene(app, camera));
  EXPECT_EQ(stats(app).mesh_pipeline_specializations, 2u) << "opaque and blended";
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(stats(app).mesh_pipeline_specializations, 2u) << "no frame specialises again";
  // A new view key (tonemapping) wipes the view: both keys are made once more.
  app.world().insert(camera.entity, render::Tonemapping::AcesFitted);
  app.update();
  EXPECT_EQ(stats(app).mesh_pipeline_specializations, 4u);
  app.update();
  EXPECT_EQ(stats(app).mesh_pipeline_specializations, 4u);
}

}  // namespace app_framework_test
