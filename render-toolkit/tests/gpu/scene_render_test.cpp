/*
 * Renders small scenes made with the toolkit's material, light and mesh spawners and compares
 * single pixels with Lambert values worked out on the CPU. Every scene gets the same sun from
 * `spawn_sun` and `matte` materials without a specular part, which is what lets `lambert` predict
 * a pixel on its own. One fixture compares a normal map with its y-flipped twin, forward and
 * deferred; the other builds two worlds once per test and changes only the camera's markers and
 * layers, also matching the picture to a stored golden. Entities are queued as commands, and a
 * scene is complete only after its queue is applied.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/golden.hpp"
#include "render_toolkit/io/material.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "render_toolkit/spawn/mesh/spawn_visual_mesh.hpp"
#include "support/normal_mapping.hpp"
#include "app_framework_testing/pbr_scene.hpp"

namespace render_toolkit_test::scene_pictures {
namespace {

using app_framework_testing::GpuTest;
using render_toolkit_test::add_deferred_prepasses;
using render_toolkit_test::tangent_space_normal;
using namespace app_framework;
using namespace app_framework_testing;
using namespace render_toolkit;
namespace vsd = velkora_scene_descriptor::visuals;
constexpr float pi = std::numbers::pi_v<float>;

// Points from the surface to the light and has unit length, as the dot product in `lambert` needs;
// the light itself travels the opposite way. Its y component is 1 / √1.34 ≈ 0.864.
const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();

/// A matte scene material (metallic 0, roughness 1, reflectance 0) of sRGB colour `srgb`.
vsd::Material matte(const std::array<float, 4>& srgb) {
  vsd::Material m;
  m.color.rgba = srgb;
  // With no metal, full roughness and no reflectance only the diffuse term is left, so a pixel
  // does not depend on where the camera stands.
  m.metallic = 0.0f;
  m.roughness = 1.0f;
  m.reflectance = 0.0f;
  return m;
}

std::unique_ptr<shader::BoxedMaterialHandle> add(app::App& app, std::unique_ptr<shader::BoxedMaterial> material) {
  return shader::add_boxed_material(app.world().resource<asset::AssetServer>(), std::move(material));
}

/// The Lambert value albedo / π · E · max(n · l, 0) of a surface of normal `n` under the
/// 2-lux light.
Eigen::Vector3f lambert(const Eigen::Vector3f& albedo, const Eigen::Vector3f& n) {
  // A white surface facing up gives 1 / π · 2 · 0.864 ≈ 0.55 in each channel. The max keeps a
  // surface turned away from the light at zero instead of negative, and `n` may have any non-zero
  // length.
  return albedo / pi * 2.0f * std::max(n.normalized().dot(to_light), 0.0f);
}

/// The scene's directional light of 2 lux towards −to_light, seen on every layer given.
void spawn_sun(app::App& app, ecs::Entity root, render::RenderLayers layers) {
  vsd::Light sun;
  sun.type_ = vsd::DirectionalLight{{.illuminance = 2.0f}};
  sun.direction = -to_light;
  // Shadows would add a factor that `lambert` does not know.
  sun.cast_shadows = false;
  spawn::light::SpawnLightsCommand command;
  // The light is filed under `root`, so it becomes part of that scene; the layers decide which
  // cameras and meshes it reaches.
  command.lights_by_parent[root].push_back({sun, std::move(layers)});
  command.root = root;
  ecs::CommandQueue queue;
  ecs::Commands(app.world(), queue).queue(std::move(command));
  // Queuing alone spawns nothing; applying here means the light exists when the function returns.
  queue.apply(app.world());
}

// Both paths share one check, since forward and deferred shading have to arrive at the same
// reference colours.
class FlippedNormalMap : public GpuTest {
protected:
  /// Two planes of one normal-map texel under the light, seen from above: as read on the
  /// left, with its y flipped on the right. Each centre is the Lambert value of its normal
  /// in the plane's tangent frame, worked out here.
  void check_planes(bool deferred);
};

TEST_F(FlippedNormalMap, ReadsTheMirroredNormalForward) { check_planes(false); }
TEST_F(FlippedNormalMap, ReadsTheMirroredNormalDeferred) { check_planes(true); }

void FlippedNormalMap::check_planes(bool deferred) {
  // Read as a normal this is about (−0.29, 0.57, 0.57). The y part is well away from zero, so
  // negating it turns the normal far enough to change the shading.
  const Eigen::Vector3i texel_value(90, 200, 200);
  auto& app = make_app();
  app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
  add_pbr_plugins(app);
  // Deferred shading also needs the camera prepasses that are added after the camera is spawned.
  if (deferred) app.world().insert_resource(render::DefaultOpaqueRendererMethod{render::OpaqueRendererMethod::Deferred});
  const ecs::Entity root = app.world().spawn(transform::Transform{}, transform::Visibility{});
  spawn_sun(app, root, render::RenderLayers());

  const std::vector<std::byte> normal_texel{std::byte(texel_value.x()), std::byte(texel_value.y()),
                                     std::byte(texel_value.z()), std::byte{255}};
  // The format is linear, not sRGB, so the GPU sees byte / 255, the same value the reference below
  // starts from.
  const std::map<std::string, io::texture::TextureHandle> textures{
      {"normal", {app.world().resource<asset::Assets<image::Image>>().add(
                      image::Image::filled(1, 1, render::TextureFormat::Rgba8Unorm, normal_texel)),
                  vsd::TextureType::D2}}};
  mesh::Mesh plane = mesh::plane({0.45f, 0.45f});
  // A normal map can't be applied without tangents. They are made before the mesh is added, and
  // the reference later uses this same `plane`, so both work in one tangent frame.
  if (plane.tangents.empty()) {
    ASSERT_TRUE(plane.generate_tangents());
  }
  const auto plane_handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(plane);
  // The mesh, texture and light are shared and only `flip_tangent_v` differs. The planes reach
  // 0.45 to each side of x = ±0.5, which leaves a gap of 0.1 between them.
  for (const bool flip : {false, true}) {
    vsd::Material material = matte({1, 1, 1, 1});
    material.layers = {{"normal", vsd::MaterialRole::Normal}};
    material.flip_tangent_v = flip;
    ecs::CommandQueue queue;
    ecs::Commands commands(app.world(), queue);
    ecs::EntityCommands entity =
        commands.spawn(mesh::Mesh3d{plane_handle}, transform::Transform::from_xyz(flip ? 0.5f : -0.5f, 0.0f, 0.0f));
    // The boxed material goes in through the same queue as the entity, so the plane and its
    // material appear together when it is applied.
    shader::insert_boxed_material_handle(entity, add(app, io::material::create_material(material, textures)));
    queue.apply(app.world());
  }
  // The small z offset keeps the view direction off the exact y axis, where a look-at with y up
  // has no defined roll.
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 3.0f, 0.01f}, Eigen::Vector3f::Zero());
  if (deferred) add_deferred_prepasses(app, camera.entity);
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);

  // The texel as the GPU reads it.
  const Eigen::Vector3f m = texel_value.cast<float>() / 255.0f * 2.0f - Eigen::Vector3f::Ones();
  // Only the sign of y changes between the references; x, z, albedo and light are the same.
  for (const bool flip : {false, true}) {
    const Eigen::Vector3f mirrored(m.x(), flip ? -m.y() : m.y(), m.z());
    const Eigen::Vector3f lit = lambert(Eigen::Vector3f::Ones(), tangent_space_normal(plane, mirrored));
    const Eigen::Vector2i at = pixel_of(app, camera, {flip ? 0.5f : -0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(near_color(texel(*picture, at.x(), at.y()), lit, 1)) << (flip ? "flipped" : "as read");
  }
  const Eigen::Vector2i left = pixel_of(app, camera, {-0.5f, 0.0f, 0.0f});
  const Eigen::Vector2i right = pixel_of(app, camera, {0.5f, 0.0f, 0.0f});
  // Guards the test itself: if both normals happened to give nearly the same colour, the checks
  // above would pass even with the flip ignored.
  EXPECT_GT(std::abs(texel(*picture, left.x(), left.y())[0] - texel(*picture, right.x(), right.y())[0]), 10)
      << "the flip changes the shading";
}

/// Two worlds, each a scene root (world 0 at x = −1, world 1 at x = 1) with a 1.8 × 1.8
/// plane (group 1) and a box of half size 0.3 on it (group 0) whose `PerWorld` material is
/// red in world 0 and blue in world 1, under the light (seen on every layer); all seen
/// from (0, 4, 3) looking at the origin.
class TwoWorlds : public GpuTest {
protected:
  // Kept as sRGB because `build` makes the materials from these values and `check` converts the
  // same ones to linear for its expected colour.
  static constexpr std::array<float, 4> red_srgb{0.9f, 0.3f, 0.2f, 1.0f};
  static constexpr std::array<float, 4> blue_srgb{0.2f, 0.3f, 0.9f, 1.0f};

  void build() {
    auto& app = make_app();
    app_ = &app;
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
    add_pbr_plugins(app);
    const std::map<std::string, io::texture::TextureHandle> no_textures;
    // The position in this list is the world number: entry 0 is used by world 0, entry 1 by world
    // 1.
    std::vector<std::unique_ptr<shader::BoxedMaterialHandle>> boxes;
    boxes.push_back(add(app, io::material::create_material(matte(red_srgb), no_textures)));
    boxes.push_back(add(app, io::material::create_material(matte(blue_srgb), no_textures)));
    const scene::MaterialBinding box_material = scene::MaterialBinding::per_world(std::move(boxes));
    const scene::MaterialBinding plane_material =
        scene::MaterialBinding::shared(add(app, io::material::create_material(matte({0.5f, 0.5f, 0.5f, 1}), no_textures)));

    auto& meshes = app.world().resource<asset::Assets<mesh::Mesh>>();
    spawn::mesh::VisualMeshes box;
    box.bundles.push_back({meshes.add(mesh::cuboid({0.3f, 0.3f, 0.3f})), box_material});
    // Lifted by its half size, the box stands on the plane at y = 0 with its top at y = 0.6, the
    // height that `check` samples.
    box.translation = {0.0f, 0.3f, 0.0f};
    // The group is the bit tested in the layer masks of the tests: bit 0 selects the boxes and bit
    // 1 the planes.
    box.group = 0;
    spawn::mesh::VisualMeshes plane;
    plane.bundles.push_back({meshes.add(mesh::plane({0.9f, 0.9f})), plane_material});
    plane.group = 1;

    ecs::CommandQueue queue;
    ecs::Commands commands(app.world(), queue);
    // Starts from no layers and adds 0 to 31, so the light reaches the meshes on whichever of
    // these their world and group put them.
    render::RenderLayers every_layer = render::RenderLayers::none();
    for (std::size_t layer = 0; layer < 32; ++layer) every_layer = every_layer.with(layer);
    for (std::size_t world = 0; world < 2; ++world) {
      // The roots are spawned directly, since the mesh commands need an entity to attach to, while
      // the meshes themselves wait for the queue.
      const ecs::Entity root = app.world().spawn(scene::SceneMeta{}, transform::Transform::from_xyz(world ? 1.0f : -1.0f, 0, 0));
      spawn::mesh::spawn_visual_mesh(box, commands, root, world);
      spawn::mesh::spawn_visual_mesh(plane, commands, root, world);
      // One sun for both worlds; a second one would double the light and break the expected
      // values.
      if (world == 0) spawn_sun(app, root, every_layer);
    }
    // Until this runs the scene has its roots and the sun but no boxes or planes.
    queue.apply(app.world());
    camera_ = spawn_camera_3d(app, {0.0f, 4.0f, 3.0f}, Eigen::Vector3f::Zero());
  }

  /// The picture, matched against its golden, with each box's top centre checked: its
  /// Lambert value from the linear colour create_material made, or the plane behind it
  /// when the box is not shown.
  void check(const char* golden, bool red_shown, bool blue_shown) {
    // Rendering happens here and not in `build`, so that a test can change the camera's components
    // in between.
    const auto picture = render_scene(*app_, camera_);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(app_framework_testing::matches_golden(*picture, "render-toolkit", golden));
    const Eigen::Vector3f up = Eigen::Vector3f::UnitY();
    // Lighting works on linear values, so the sRGB colour has to be converted before it goes into
    // `lambert`.
    const auto linear = [](const std::array<float, 4>& srgb) {
      const render::LinearRgba c = render::LinearRgba::from_srgba(srgb);
      return Eigen::Vector3f(c.r, c.g, c.b);
    };
    struct Box {
      const char* name;
      float x;
      bool shown;
      Eigen::Vector3f albedo;
    };
    for (const Box& b : {Box{"red", -1.0f, red_shown, linear(red_srgb)}, Box{"blue", 1.0f, blue_shown, linear(blue_srgb)}}) {
      // The top faces straight up, which is why `up` is its normal. With the box hidden, the ray
      // from (0, 4, 3) through this point goes on to about (±1.18, 0, −0.53), which still lies on
      // that world's plane.
      const Eigen::Vector2i at = pixel_of(*app_, camera_, {b.x, 0.6f, 0.0f});
      const auto actual = texel(*picture, at.x(), at.y());
      if (b.shown) {
        EXPECT_TRUE(near_color(actual, lambert(b.albedo, up), 2)) << b.name;
      } else {
        // This only says that the box's own colour is absent; what is seen in its place is covered
        // by the golden.
        EXPECT_FALSE(near_color(actual, lambert(b.albedo, up), 2)) << b.name << " is hidden";
      }
    }
  }
  // Inserting replaces the layers the camera had, so it can be called at any time before `check`.
  void set_layers(render::RenderLayers layers) { app_->world().insert(camera_.entity, std::move(layers)); }

  app::App* app_ = nullptr;
  PbrCamera camera_;
};

TEST_F(TwoWorlds, TheSystemCameraShowsBoth) {
  build();
  app_->world().insert(camera_.entity, spawn::camera::SystemCamera{});
  set_layers(render_layers_utils::default_system_render_layers(2, 8));
  check("two_worlds_system_camera", true, true);
}

TEST_F(TwoWorlds, ASceneCameraOfWorldOneShowsOnlyItsWorld) {
  build();
  app_->world().insert(camera_.entity, spawn::camera::SceneCamera{});
  // The meshes were spawned with their loop index as world number, so 1 is the world of the blue
  // box on the right.
  app_->world().insert(camera_.entity, spawn::camera::WorldId{1});
  set_layers(render::RenderLayers());
  // Mask 0b111 contains bits 0 and 1, so boxes and planes are both allowed and the red box can
  // only be missing because of the camera's world.
  render_layers_utils::update_cameras_render_layers(app_->world(), 0b111, 8);
  check("two_worlds_scene_camera_1", false, true);
}

TEST_F(TwoWorlds, AMaskWithoutTheBoxesGroupHidesThem) {
  build();
  app_->world().insert(camera_.entity, spawn::camera::SystemCamera{});
  set_layers(render::RenderLayers());
  // Mask 0b110 clears bit 0, the group of both boxes, and keeps bit 1, the planes. A system camera
  // belongs to no single world, so both boxes go.
  render_layers_utils::update_cameras_render_layers(app_->world(), 0b110, 8);
  check("two_worlds_without_group_0", false, false);
}

}  // namespace
}  // namespace render_toolkit_test::scene_pictures
