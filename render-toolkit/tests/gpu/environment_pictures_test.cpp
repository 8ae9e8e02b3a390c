/*
 * Renders spheres under environment lighting and compares each picture with a stored golden image.
 * Alongside the golden, the pixel at the front of a white matte sphere is checked against a colour
 * that can be worked out, so an error in brightness shows without trusting the picture. One test
 * waits until a loaded sky has been prefiltered into target cubes and lights the camera with them;
 * the other takes its light from a configured colour. No test spawns a lamp, so nothing else
 * explicitly lights the row.
 */
#include <cmath>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"
#include "render_toolkit/shader/pbr.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "support/cube_gpu.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {
namespace {

using app_framework_testing::GpuTest;
using app_framework_testing::matches_golden;
using namespace app_framework;
using namespace app_framework_testing;
using render_toolkit::shader::ExtendedPbrMaterial;

// One value for each sphere of spawn_row(), whose loop runs to 5; change both together.
constexpr float roughness_row[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

class EnvironmentPictures : public GpuTest {
protected:
  // Holds what both tests need; each test then adds its own environment plugin before the first
  // frame.
  app::App& make() {
    app::App& app = make_app();
    asset::AssetPlugin assets;
    const char* root = std::getenv("TARVEN_TESTDATA");
    assets.file_path = std::filesystem::absolute(std::filesystem::path(root ? root : "../testdata") / "render-toolkit");
    app.add_plugins(assets).add_plugins(image::ImagePlugin{});
    add_pbr_plugins(app);
    app.add_plugins(render_toolkit::shader::PbrShaderPlugin{});
    app.add_plugins(pbr::MaterialPlugin<ExtendedPbrMaterial>{});
    return app;
  }
  /// Five spheres along x of rising roughness (0 to 1), extended materials of `color`, `metallic`.
  void spawn_row(app::App& app, render::LinearRgba color, float metallic) {
    // The five spheres share one mesh, while each has its own material, since the roughness
    // differs.
    auto sphere = app.world().resource<asset::Assets<mesh::Mesh>>().add(*mesh::icosphere(0.45f, 4));
    for (int i = 0; i < 5; ++i) {
      ExtendedPbrMaterial material;
      material.base = pbr::StandardMaterial::from_color(color);
      material.base.metallic = metallic;
      material.base.perceptual_roughness = roughness_row[i];
      auto handle = app.world().resource<asset::Assets<ExtendedPbrMaterial>>().add(std::move(material));
      // Centres at x = -2 to 2, one unit apart; with a radius of 0.45 there is a gap of 0.1
      // between neighbours.
      app.world().spawn(mesh::Mesh3d{sphere}, pbr::MeshMaterial3d<ExtendedPbrMaterial>{handle},
                        transform::Transform::from_xyz(static_cast<float>(i - 2), 0.0f, 0.0f));
    }
  }
};

TEST_F(EnvironmentPictures, ARowOfRisingRoughnessUnderThePrefilteredSkyMatchesItsGolden) {
  namespace env = render_toolkit::env_prefilter;
  app::App& app = make();
  app.add_plugins(env::EnvPrefilterPlugin{});
  const env::PendingEnvEntry entry{app.world().resource<asset::AssetServer>().load<image::Image>("sky.hdr"),
                                   target_cube_image(app, 16, 1), target_cube_image(app, 256, 5)};
  app.world().insert_resource(env::PendingEnvPrefilter{entry});
  spawn_row(app, {0.9f, 0.9f, 0.9f, 1.0f}, 1.0f);
  pbr::StandardMaterial white = pbr::StandardMaterial::from_color({1, 1, 1, 1});
  // Without reflectance the white sphere has no specular part, so its colour depends on the
  // diffuse map alone.
  white.reflectance = 0.0f;
  spawn_mesh(app, *mesh::icosphere(0.45f, 4), white, {0.0f, 1.2f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.8f, 6.0f}, {0.0f, 0.4f, 0.0f});
  // The light can name the targets before they are filled; the picture is taken only after the
  // wait below.
  app.world().insert(camera.entity, pbr::EnvironmentMapLight{entry.diffuse, entry.specular, 1.0f});
  ASSERT_TRUE(update_until(app, [&] {
    const auto* extracted = render::render_app(app).world().get_resource<env::PendingEnvPrefilter>();
    // A request passes from the main world to the render world, so both are checked: looking at
    // one alone could end the wait while the other still holds it. A render world without the
    // resource has not extracted anything yet and counts as waiting.
    const bool waiting = app.world().resource<env::PendingEnvPrefilter>().entry || !extracted || extracted->entry;
    // Leaves the loading thread time to read the file between updates.
    if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !waiting;
  }));
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(matches_golden(*picture, "render-toolkit", "prefiltered_roughness_row"));
  EXPECT_EQ(texel(*picture, 2, 2), (std::array<int, 4>{0, 0, 0, 255})) << "no sphere in the corner";
  // Where the white matte sphere faces +Z it shows the diffuse map's +Z centre (the mean of
  // its four middle texels, as linear filtering reads it) × albedo 1 × intensity 1.
  const auto& gpu = render::render_app(app).world().resource<render::RenderAssets<render::GpuImage>>();
  const std::vector<Texel> plus_z = read_texels(device_of(app), gpu.get(entry.diffuse.id())->texture, 0, 4);
  Eigen::Vector3f irradiance = Eigen::Vector3f::Zero();
  // Texels are stored row by row, so these are 119, 120, 135 and 136, the four that meet at the
  // middle of a 16 × 16 face.
  for (const int i : {7 * 16 + 7, 7 * 16 + 8, 8 * 16 + 7, 8 * 16 + 8})
    irradiance += Eigen::Vector3f(plus_z[i][0], plus_z[i][1], plus_z[i][2]) / 4.0f;
  // The sphere's centre moved by its radius along Z. The normal there is +Z although the camera
  // looks from slightly lower, and diffuse light depends on the normal, not on the view.
  const Eigen::Vector2i front = pixel_of(app, camera, {0.0f, 1.2f, 0.45f});
  EXPECT_TRUE(near_color(texel(*picture, front.x(), front.y()), irradiance, 2));
}

TEST_F(EnvironmentPictures, UnderTheSimpleEnvironmentTheRowMatchesItsGoldenAndAWhiteSphereTakesItsColour) {
  namespace simple = render_toolkit::simple_env;
  app::App& app = make();
  app.add_plugins(simple::SimpleEnvPlugin{});
  // The configuration goes in before the first frame. There are no target cubes and no source file
  // to load, so no wait comes before the picture.
  app.world().insert_resource(simple::SimpleEnvConfig{{0.2f, 0.3f, 0.4f, 1.0f}, 1.5f, true});
  // Not metallic, unlike the row under the sky, so the diffuse part of the environment shows on
  // these spheres too.
  spawn_row(app, {0.9f, 0.6f, 0.3f, 1.0f}, 0.0f);
  pbr::StandardMaterial white = pbr::StandardMaterial::from_color({1, 1, 1, 1});
  white.reflectance = 0.0f;
  spawn_mesh(app, *mesh::icosphere(0.45f, 4), white, {0.0f, 1.2f, 0.0f});
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.8f, 6.0f}, {0.0f, 0.4f, 0.0f});
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(matches_golden(*picture, "render-toolkit", "simple_env_roughness_row"));
  // The white matte sphere: albedo 1 × irradiance (the colour) × intensity 1.5 × exposure 1,
  // no specular (reflectance 0): (0.3, 0.45, 0.6).
  const Eigen::Vector2i centre = pixel_of(app, camera, {0.0f, 1.2f, 0.45f});
  EXPECT_TRUE(near_color(texel(*picture, centre.x(), centre.y()), {0.3f, 0.45f, 0.6f}, 2));
}

}  // namespace
}  // namespace render_toolkit_test
