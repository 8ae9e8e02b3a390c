#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/spawn/mesh/spawn_visual_mesh.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "tarvenapp/loader/render_assets.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::loader {
namespace {

using namespace app_framework;
using namespace app_framework_testing;
using velkora_scene_descriptor::multibody::geom::ShapeType;
constexpr float pi = std::numbers::pi_v<float>;

std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / name;
}

/// The scene's +Z up as the framework's +Y up: (x, y, z) ↦ (x, z, −y).
const Eigen::Quaternionf z_up(Eigen::AngleAxisf(-pi / 2, Eigen::Vector3f::UnitX()));
/// Towards the one directional light, in framework axes.
const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();
constexpr float illuminance = 3.0f;

/// The pose of a geometry's visual: its own, with the framework's +Y-axis meshes of
/// planes, capsules and cylinders turned onto the descriptor's +Z axis.
Eigen::Quaternionf visual_rotation(const velkora_scene_descriptor::multibody::geom::Geometry& geometry) {
  const Eigen::Quaternionf quarter(0.70710677f, 0.70710677f, 0.0f, 0.0f);  // (w, x, y, z)
  switch (geometry.shape) {
    case ShapeType::Plane:
    case ShapeType::InfinitePlane:
    case ShapeType::Capsule:
    case ShapeType::Cylinder:
      return geometry.orientation * quarter;
    default:
      return geometry.orientation;
  }
}

using RenderAssetsPicture = app_framework_testing::GpuTest;

/// The fixture's every shape kind, a checker-textured plane and a mesh whose source is
/// moved and turned, made into render assets and spawned by the toolkit's mesh spawner,
/// seen by a plain camera under one directional light.
TEST_F(RenderAssetsPicture, EveryShapeKindMatchesItsGolden) {
  auto& app = make_app();
  app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
  add_pbr_plugins(app);
  auto model = tarvensim::loader::SceneLoaderFromFile{testdata("tarvenapp/all_shapes.json")}.try_load();
  ASSERT_TRUE(model) << model.error().message();
  auto assets = create_render_assets(*model, app.world().resource<asset::AssetServer>(), false,
                                     *asset::AssetPath::parse("all_shapes.json"), 1);
  ASSERT_TRUE(assets) << assets.error().message();

  transform::Transform up;
  up.rotation = z_up;
  const ecs::Entity root = app.world().spawn(render_toolkit::scene::SceneMeta{}, up);
  const tarvensim_hl::model::SceneTreeViewer viewer(*model);
  const auto& geoms = viewer.apparent().geoms;
  ASSERT_EQ(assets->bundles.size(), geoms.size());
  ecs::CommandQueue queue;
  ecs::Commands commands(app.world(), queue);
  std::size_t meshes = 0;
  for (std::size_t i = 0; i < geoms.size(); ++i) {
    render_toolkit::spawn::mesh::VisualMeshes visual;
    visual.bundles = assets->bundles[i].parts;
    visual.local = assets->bundles[i].transform;
    visual.rotation = visual_rotation(geoms[i].geometry);
    visual.translation = geoms[i].geometry.position;
    visual.group = geoms[i].geometry.visual.group;
    meshes += render_toolkit::spawn::mesh::spawn_visual_mesh(visual, commands, root, 0);
  }
  queue.apply(app.world());
  EXPECT_EQ(meshes, geoms.size()) << "one part per geometry";

  pbr::DirectionalLight sun;
  sun.illuminance = illuminance;
  transform::Transform sun_pose;
  sun_pose.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), to_light);
  app.world().spawn(sun, sun_pose);
  const PbrCamera camera =
      spawn_camera_3d(app, z_up * Eigen::Vector3f(0, -3.6f, 3.4f), z_up * Eigen::Vector3f(0, 0.15f, 0.2f));
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "tarvenapp", "render_assets_all_shapes"));

  // The centre of the box's top face: its matte colour, sRGB (0.9, 0.3, 0.2), lit by the
  // light alone: albedo / π · E · (n · l) with n the scene's +Z.
  const render::LinearRgba albedo = render::LinearRgba::from_srgba({0.9f, 0.3f, 0.2f, 1.0f});
  const Eigen::Vector3f n = z_up * Eigen::Vector3f::UnitZ();
  const Eigen::Vector3f lit = Eigen::Vector3f(albedo.r, albedo.g, albedo.b) / pi * illuminance * n.dot(to_light);
  const Eigen::Vector2i at = pixel_of(app, camera, z_up * Eigen::Vector3f(0, -1.0f, 0.6f));
  EXPECT_TRUE(near_color(texel(*picture, at.x(), at.y()), lit, 2)) << at.transpose();

  // The wedge sits where its collider is: its centroid c = (0.25, 0.25, 0.25) at
  // s ⊙ q⁻¹(c − t) = 0.5 · q⁻¹(−0.05, −0.05, 0.25) = (−0.0354, 0, 0.125) (t = (0.3, 0.3, 0),
  // q 45° about Z), plus the geometry's position. Inside the solid, it is drawn in the
  // wedge's orange, red over green over blue.
  const Eigen::Vector3f centroid = Eigen::Vector3f(-1.2f, 0.2f, 0) + Eigen::Vector3f(-0.0353553f, 0, 0.125f);
  const Eigen::Vector2i wedge = pixel_of(app, camera, z_up * centroid);
  const std::array<int, 4> orange = texel(*picture, wedge.x(), wedge.y());
  EXPECT_TRUE(orange[0] > orange[1] && orange[1] > orange[2])
      << wedge.transpose() << ": " << orange[0] << " " << orange[1] << " " << orange[2];
}

}  // namespace
}  // namespace tarvenapp::loader
