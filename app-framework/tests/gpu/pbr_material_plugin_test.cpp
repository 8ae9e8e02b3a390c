/*
 * Draws two cubes in one scene, one with the standard material and one with a material type
 * defined here, and checks a pixel of each. The custom type needs a registered name, a traits
 * specialisation and its own plugin instance; its asset is then added to the collection for that
 * type and attached to an entity by handle. Both materials must survive the same render for the
 * test to pass.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "support/tint_material.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

/// A material type of the test's own: one colour, drawn by its own shader.
struct TintMaterial {
  app_framework::render::LinearRgba color;
};

}  // namespace app_framework_test

TARVEN_TYPE_NAME(app_framework_test::TintMaterial, "app_framework_test::TintMaterial");

// Has to be declared before anything instantiates these traits for TintMaterial, as the plugin in
// the test below may do. The alpha mode is opaque whatever the colour's alpha.
template <>
struct app_framework::pbr::MaterialTraits<app_framework_test::TintMaterial>
    : app_framework_test::TintMaterialTraits<app_framework_test::TintMaterial> {
  static AlphaMode alpha_mode(const app_framework_test::TintMaterial&) { return AlphaMode::opaque(); }
};

namespace app_framework_test {

using namespace app_framework;

class MaterialPluginTest : public GpuTest {};

TEST_F(MaterialPluginTest, AMaterialTypeOfItsOwnIsDrawnBesideStandardMaterials) {
  auto& app = make_app();
  add_pbr_plugins(app);
  app.add_plugins(pbr::MaterialPlugin<TintMaterial>{});
  pbr::StandardMaterial standard = pbr::StandardMaterial::from_color({1, 0, 0, 1});
  // Without lighting the pixel is the base colour itself, so it can be compared exactly.
  standard.unlit = true;
  spawn_mesh(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), standard, {-0.6f, 0, 0});
  const auto tint = app.world().resource<asset::Assets<TintMaterial>>().add({{0.0f, 0.6f, 0.2f, 1.0f}});
  const auto cube = app.world().resource<asset::Assets<mesh::Mesh>>().add(mesh::cuboid({0.4f, 0.4f, 0.4f}));
  app.world().spawn(mesh::Mesh3d{cube}, pbr::MeshMaterial3d<TintMaterial>{tint}, transform::Transform::from_xyz(0.6f, 0, 0));
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 4.0f}, Eigen::Vector3f::Zero());
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // z = 0.4 is the front face of each cube, the side turned to the camera.
  const Eigen::Vector2i l = pixel_of(app, camera, {-0.6f, 0, 0.4f}), r = pixel_of(app, camera, {0.6f, 0, 0.4f});
  EXPECT_EQ(texel(*picture, l.x(), l.y()), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_TRUE(near_color(texel(*picture, r.x(), r.y()), {0.0f, 0.6f, 0.2f}, 1));
}

}  // namespace app_framework_test
