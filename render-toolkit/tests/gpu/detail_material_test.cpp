/*
 * Renders four small planes with one tilted base normal map and different detail settings, then
 * compares the centre of each with a Lambert value computed on the CPU. `unpacked` turns the
 * texels into normals, `blended` combines them, and `lambert` takes the result through the plane's
 * tangent frame and lights it. The forward and deferred tests run the same `check_planes` with the
 * same expected greys, so the two paths must agree.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/shader/pbr.hpp"
#include "support/normal_mapping.hpp"
#include "app_framework_testing/pbr_scene.hpp"

namespace render_toolkit_test {
namespace {

using app_framework_testing::GpuTest;
using namespace app_framework;
using namespace app_framework_testing;
using render_toolkit::shader::ExtendedPbrMaterial;

const Eigen::Vector3f detail_to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();

/// A 1 × 1 linear texel holding tangent-space normal texel `t` (0–255 per channel).
asset::Handle<image::Image> normal_texel(app::App& app, const Eigen::Vector3i& t) {
  const std::vector<std::byte> texel{std::byte(t.x()), std::byte(t.y()), std::byte(t.z()), std::byte{255}};
  return app.world().resource<asset::Assets<image::Image>>().add(
      image::Image::filled(1, 1, render::TextureFormat::Rgba8Unorm, texel));
}

// Maps 0–255 to −1–1 without normalising. 128 becomes 0.0039, not 0, so the flat texel (128, 128,
// 255) still leans by a trace, and the reference has to carry that too.
Eigen::Vector3f unpacked(const Eigen::Vector3i& t) { return t.cast<float>() / 255.0f * 2.0f - Eigen::Vector3f::Ones(); }

/// The Lambert value of a plane of albedo 0.8 whose tangent-space normal is `m`, under a
/// 2-lux light: 0.8 / π · 2 · max(n · l, 0), with n in the plane's tangent frame.
float lambert(const mesh::Mesh& plane, const Eigen::Vector3f& m) {
  const Eigen::Vector3f world = tangent_space_normal(plane, m);
  return 0.8f / std::numbers::pi_v<float> * 2.0f * std::max(world.dot(detail_to_light), 0.0f);
}

/// Reoriented normal mapping of unpacked normals, the detail's xy scaled by `strength`.
Eigen::Vector3f blended(const Eigen::Vector3f& base, Eigen::Vector3f detail, float strength) {
  detail.head<2>() *= strength;
  const Eigen::Vector3f t = base + Eigen::Vector3f::UnitZ();
  const Eigen::Vector3f u = detail.cwiseProduct(Eigen::Vector3f(-1, -1, 1));
  // At strength 0, u is (0, 0, d.z) and the result is base · d.z: the base direction, only shorter
  // (d.z = 0.725 for the tilted texel's 220). The division needs base.z above −1.
  return t * t.dot(u) / t.z() - u;
}

class DetailMaterial : public GpuTest {
protected:
  /// Four planes of one normal map under a 2-lux light, seen from above: without a detail
  /// map, with a flat one, a tilted one, and the tilted one at strength 0; each centre is
  /// the Lambert value of its blended normal, worked out here.
  void check_planes(bool deferred);
};

TEST_F(DetailMaterial, TheDetailMapTiltsTheBaseNormalByReorientedMappingForward) { check_planes(false); }

TEST_F(DetailMaterial, TheDetailMapTiltsTheBaseNormalByReorientedMappingDeferred) { check_planes(true); }

void DetailMaterial::check_planes(bool deferred) {
  const Eigen::Vector3i base_texel(90, 170, 230), flat(128, 128, 255), tilt(200, 100, 220);
  auto& app = make_app();
  app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
  add_pbr_plugins(app);
  app.add_plugins(render_toolkit::shader::PbrShaderPlugin{}).add_plugins(pbr::MaterialPlugin<ExtendedPbrMaterial>{});
  // Deferred takes both this default for opaque materials and the prepasses added to the camera
  // further down.
  if (deferred) app.world().insert_resource(render::DefaultOpaqueRendererMethod{render::OpaqueRendererMethod::Deferred});
  transform::Transform sun;
  // Turns the light's +Z towards `detail_to_light`, so that it shines along its own −Z.
  sun.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), detail_to_light);
  pbr::DirectionalLight light;
  light.illuminance = 2.0f;
  app.world().spawn(light, sun);

  mesh::Mesh plane = mesh::plane({0.45f, 0.45f});
  // The tangents must exist before the mesh goes into the assets, so that the drawn plane and the
  // local `plane`, whose frame `lambert` reads later, agree. A failed assertion leaves only
  // `check_planes`, which is why the tests do nothing after calling it.
  if (plane.tangents.empty()) {
    ASSERT_TRUE(plane.generate_tangents());
  }
  auto plane_handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(plane);
  pbr::StandardMaterial base = pbr::StandardMaterial::from_color({0.8f, 0.8f, 0.8f, 1.0f});
  // No reflectance means no specular term, which the Lambert reference leaves out.
  base.reflectance = 0.0f;
  base.perceptual_roughness = 1.0f;
  base.normal_map_texture = normal_texel(app, base_texel);
  struct Plane {
    const char* name;
    std::optional<Eigen::Vector3i> detail;
    float strength;
    float x;
  };
  // The planes are 0.9 wide and 1 apart, so each projected centre lies inside its own plane.
  const Plane planes[] = {{"no detail map", std::nullopt, 1.0f, -1.5f},
                          {"a flat detail", flat, 1.0f, -0.5f},
                          {"a tilted detail", tilt, 1.0f, 0.5f},
                          {"a tilted detail of strength 0", tilt, 0.0f, 1.5f}};
  for (const Plane& p : planes) {
    ExtendedPbrMaterial material{base, {}};
    if (p.detail) material.extension.detail_normal_map_texture = normal_texel(app, *p.detail);
    // The third component is the strength; without a detail map it must change nothing, even at 1.
    material.extension.detail = {1, 1, p.strength, 0};
    auto handle = app.world().resource<asset::Assets<ExtendedPbrMaterial>>().add(std::move(material));
    app.world().spawn(mesh::Mesh3d{plane_handle}, pbr::MeshMaterial3d<ExtendedPbrMaterial>{handle},
                      transform::Transform::from_xyz(p.x, 0.0f, 0.0f));
  }
  // The small z offset keeps the view from running exactly along −Y, where a look-at with +Y up
  // has no defined roll.
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 6.0f, 0.01f}, Eigen::Vector3f::Zero());
  if (deferred) add_deferred_prepasses(app, camera.entity);
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  // Texels quantised as the GPU reads them.
  const Eigen::Vector3f n_base = unpacked(base_texel);
  for (const Plane& p : planes) {
    const Eigen::Vector2i at = pixel_of(app, camera, {p.x, 0.0f, 0.0f});
    const Eigen::Vector3f m = p.detail ? blended(n_base, unpacked(*p.detail), p.strength) : n_base;
    const float lit = lambert(plane, m);
    EXPECT_TRUE(near_color(texel(*picture, at.x(), at.y()), Eigen::Vector3f::Constant(lit), 1))
        << p.name << (deferred ? ", deferred" : ", forward");
  }
  // The comparisons above would also pass with a detail too weak to matter, so this asks for a
  // difference of more than 10 steps out of 255.
  const Eigen::Vector2i no_detail = pixel_of(app, camera, {-1.5f, 0.0f, 0.0f});
  const Eigen::Vector2i tilted = pixel_of(app, camera, {0.5f, 0.0f, 0.0f});
  EXPECT_GT(std::abs(texel(*picture, tilted.x(), tilted.y())[0] - texel(*picture, no_detail.x(), no_detail.y())[0]), 10)
      << "the tilted detail changes the shading";
}

}  // namespace
}  // namespace render_toolkit_test
