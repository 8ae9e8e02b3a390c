// Batched views draw round primitives at coarser detail levels when they look small; the
// picture stays that of the full meshes within the golden rule.
#include <array>
#include <set>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/detail_levels.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/detail_level.hpp"
#include "basic_render/multi_view.hpp"
#include "basic_render/resolve.hpp"
#include "support/override_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

class DetailLevelTest : public app_framework_testing::GpuTest {};

namespace {

constexpr std::uint32_t columns = 4;
constexpr std::uint32_t tile_side = 64;
constexpr std::size_t worlds = columns * columns;

/// World w's meshes stand 2 + 0.4·w m ahead (2 … 8 m), 0.12 of that to either side.
float distance_of(std::size_t w) { return 2.0f + 0.4f * static_cast<float>(w); }

/// A batched camera of 4 × 4 tiles of 64 × 64 pixels, each world's camera at the origin
/// looking down −Z, showing its colour product in its picture (exposure 1, no dither).
std::pair<ecs::Entity, asset::Handle<image::Image>> spawn_camera(app::App& app) {
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  constexpr std::uint32_t side = columns * tile_side;
  const auto color = images.add(image::Image::render_target(side, side, render::TextureFormat::Rgba8Unorm));
  const auto target = app_framework_testing::add_target_image(app, side, side);
  const render::Projection projection = perspective(0.1f);
  BatchedCamera batched =
      BatchedCamera::grid(columns, columns, side, side, std::vector<Eigen::Matrix4f>(worlds, Eigen::Matrix4f::Identity()));
  batched.clip_from_view = projection.clip_from_view(tile_side, tile_side);
  render::Camera camera;
  camera.target = render::ImageTarget{target, 1.0f};
  camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  const ecs::Entity entity = app.world().spawn(
      camera, render::Camera3d{}, transform::Transform{}, projection, render::Tonemapping::None,
      render::DebandDither::Disabled, render::Exposure::from_multiplier(1.0f),
      OverridePass{color, std::nullopt, side, side}, CameraRenderMode::Color, ViewResolveKey::Rgba, std::move(batched));
  return {entity, target};
}

/// `m` with `material` at world w's place `side` · 0.12 · distance across, in every world.
ecs::Entity spawn_batched(app::App& app, mesh::Mesh m, pbr::StandardMaterial material, float side,
                          const Eigen::Vector3f& scale) {
  auto mesh_handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(std::move(m));
  auto material_handle = app.world().resource<asset::Assets<pbr::StandardMaterial>>().add(std::move(material));
  BatchedTransform transforms;
  for (std::size_t w = 0; w < worlds; ++w) {
    transform::Transform pose = transform::Transform::from_xyz(side * 0.12f * distance_of(w), 0, -distance_of(w));
    pose.scale = scale;
    transforms.transforms.push_back(pose);
  }
  return app.world().spawn(mesh::Mesh3d{mesh_handle}, pbr::MeshMaterial3d<pbr::StandardMaterial>{material_handle},
                           transform::Transform{}, std::move(transforms), mesh::NoFrustumCulling{});
}

std::array<int, 4> texel(const image::Image& picture, std::uint32_t x, std::uint32_t y) {
  std::array<int, 4> out{};
  for (std::size_t c = 0; c < 4; ++c)
    out[c] = static_cast<int>(picture.data[(std::size_t{y} * picture.width + x) * 4 + c]);
  return out;
}

const mesh::RenderMesh* render_mesh(app::App& app, ecs::Entity entity) {
  ecs::World& render = render::render_app(app).world();
  const auto* instance = render.resource<mesh::RenderMeshInstances>().get(twin(app, entity));
  return instance ? render.resource<render::RenderAssets<mesh::RenderMesh>>().get(instance->mesh) : nullptr;
}

/// The level view h draws `entity` at, as the multi-view draw chooses it.
std::size_t chosen_level(app::App& app, ecs::Entity camera, ecs::Entity entity, std::size_t h) {
  ecs::World& render = render::render_app(app).world();
  const mesh::RenderMesh& drawn = *render_mesh(app, entity);
  std::vector<float> deviations;
  for (const auto& level : drawn.detail_levels) deviations.push_back(level.deviation);
  const auto& view = *render.get<ExtractedBatchCamera>(twin(app, camera));
  const auto& batched = *render.get<BatchedTransform>(twin(app, entity));
  return choose_detail_level(deviations, *drawn.aabb, world_from_local(batched.transforms[h]),
                             view.clip_from_worlds[h], view.physical_size);
}

}  // namespace

TEST_F(DetailLevelTest, SmallCapsulesAndSpheresAtCoarseLevelsLookLikeTheFullMeshes) {
  auto& app = make_app();
  add_override_plugins(app);
  app.world().spawn(pbr::DirectionalLight{{1, 1, 1, 1}, 3.0f},
                    app_framework_testing::looking_at({1.0f, 2.0f, 2.0f}, Eigen::Vector3f::Zero()));
  const auto [camera, target] = spawn_camera(app);
  // A lit capsule (its shading follows the levels' normals) and an unlit ellipsoid.
  pbr::StandardMaterial lit = pbr::StandardMaterial::from_color({0.3f, 0.6f, 0.9f, 1.0f});
  pbr::StandardMaterial unlit = pbr::StandardMaterial::from_color({0.8f, 0.4f, 0.2f, 1.0f});
  unlit.unlit = true;
  const ecs::Entity capsule = spawn_batched(app, mesh::capsule(0.1f, 0.2f), lit, -1.0f, Eigen::Vector3f::Ones());
  const ecs::Entity sphere =
      spawn_batched(app, mesh::icosphere(1.0f, 5).value(), unlit, 1.0f, Eigen::Vector3f(0.15f, 0.25f, 0.15f));

  ASSERT_TRUE(render_overrides(app));
  const auto full = app_framework_testing::screenshot(app, target);
  ASSERT_TRUE(full);

  // The same meshes with their detail levels.
  auto& meshes = app.world().resource<asset::Assets<mesh::Mesh>>();
  const auto handle_of = [&](ecs::Entity e) { return app.world().get<mesh::Mesh3d>(e)->handle.id(); };
  meshes.get_mut(handle_of(capsule))->detail_levels = mesh::capsule_detail_levels(0.1f, 0.2f);
  meshes.get_mut(handle_of(sphere))->detail_levels = mesh::icosphere_detail_levels(1.0f, 5);
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] {
    const mesh::RenderMesh* a = render_mesh(app, capsule);
    const mesh::RenderMesh* b = render_mesh(app, sphere);
    return a && b && !a->detail_levels.empty() && !b->detail_levels.empty();
  }));
  ASSERT_TRUE(render_overrides(app));
  const auto coarse = app_framework_testing::screenshot(app, target);
  ASSERT_TRUE(coarse);

  // Every view draws both at a coarser level, and the views do not all agree.
  for (const ecs::Entity entity : {capsule, sphere}) {
    std::set<std::size_t> levels;
    for (std::size_t h = 0; h < worlds; ++h) levels.insert(chosen_level(app, camera, entity, h));
    EXPECT_EQ(levels.count(0), 0u);
    EXPECT_GE(levels.size(), 2u);
  }
  EXPECT_NE(full->data, coarse->data) << "the coarse levels were drawn";

  // The ellipsoid's centre in world 0, 2 m ahead and 0.24 m right: x = 0.24 / 2 ·
  // 2.41421 = 0.28971 in the tile's NDC, column (0.28971 + 1) / 2 · 64 = 41.27, row 32
  // (its middle); unlit (0.8, 0.4, 0.2) stored as 8-bit (204, 102, 51).
  EXPECT_EQ(texel(*coarse, 41, 32), (std::array<int, 4>{204, 102, 51, 255}));
  // Both against the full meshes' picture, the full one last so that rewriting the
  // goldens leaves its picture.
  EXPECT_TRUE(app_framework_testing::matches_golden(*coarse, "basic-render", "batched_detail_levels"));
  EXPECT_TRUE(app_framework_testing::matches_golden(*full, "basic-render", "batched_detail_levels"));
}

}  // namespace basic_render_test
