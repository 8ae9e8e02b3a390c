#include <cmath>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/multi_view.hpp"
#include "basic_render/overrides.hpp"
#include "basic_render/resolve.hpp"
#include "support/override_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

class MultiViewTest : public app_framework_testing::GpuTest {};

namespace {

constexpr std::uint32_t tile = 32;

struct BatchCamera {
  ecs::Entity entity;
  asset::Handle<image::Image> color;
  asset::Handle<image::Image> depth;
  asset::Handle<image::Image> target;  ///< RGBA8, as large as the outputs
};

struct PictureSettings {
  bool hdr = false;
  render::Tonemapping tonemapping = render::Tonemapping::None;
  /// Shows the product in the camera's picture.
  std::optional<ViewResolveKey> resolve;
};

/// A batched camera of 2 × 2 tiles of 32 × 32 pixels, each world's camera at the origin
/// looking down −Z (no dither, exposure 1, clearing its picture to black).
BatchCamera spawn_batch_camera(app::App& app, std::size_t worlds, CameraRenderMode mode, PictureSettings picture = {}) {
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  BatchCamera out;
  out.color = images.add(image::Image::render_target(2 * tile, 2 * tile, render::TextureFormat::Rgba8Unorm));
  out.depth = images.add(image::Image::render_target(2 * tile, 2 * tile, render::TextureFormat::R32Float));
  out.target = app_framework_testing::add_target_image(app, 2 * tile, 2 * tile);
  const render::Projection projection = perspective(0.1f);
  BatchedCamera batched =
      BatchedCamera::grid(2, 2, 2 * tile, 2 * tile, std::vector<Eigen::Matrix4f>(worlds, Eigen::Matrix4f::Identity()));
  batched.clip_from_view = projection.clip_from_view(tile, tile);
  render::Camera camera;
  camera.target = render::ImageTarget{out.target, 1.0f};
  camera.hdr = picture.hdr;
  camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  out.entity = app.world().spawn(camera, render::Camera3d{}, transform::Transform{}, projection, picture.tonemapping,
                                 render::DebandDither::Disabled, render::Exposure::from_multiplier(1.0f),
                                 OverridePass{out.color, out.depth, 2 * tile, 2 * tile}, mode, std::move(batched));
  if (picture.resolve) app.world().insert(out.entity, *picture.resolve);
  return out;
}

/// One unlit box (half side 0.25, red unless told) per world, world w's straight ahead at 2 + w.
void spawn_batched_boxes(app::App& app, std::size_t worlds, const Eigen::Vector3f& color = {1, 0, 0}) {
  const ecs::Entity box = spawn_unlit(app, mesh::cuboid({0.25f, 0.25f, 0.25f}), color, {10000, 10000, 10000});
  BatchedTransform transforms;
  for (std::size_t w = 0; w < worlds; ++w)
    transforms.transforms.push_back(transform::Transform::from_xyz(0, 0, -2.0f - static_cast<float>(w)));
  app.world().insert(box, std::move(transforms));
  app.world().insert(box, mesh::NoFrustumCulling{});
}

template <class T>
std::vector<T> read(app::App& app, const asset::Handle<image::Image>& image) {
  ecs::World& render = render::render_app(app).world();
  const render::GpuImage* gpu = render.resource<render::RenderAssets<render::GpuImage>>().get(image.id());
  if (!gpu) return {};
  const auto bytes = render::read_texture(render::render_device(render), gpu->texture);
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

/// The centre pixel of tile `n` in the 2 × 2 grid.
std::size_t tile_centre(std::size_t n) {
  const std::size_t x = tile / 2 + tile * (n % 2), y = tile / 2 + tile * (n / 2);
  return y * 2 * tile + x;
}

}  // namespace

TEST_F(MultiViewTest, EachWorldIsDrawnIntoItsTileWithItsOwnMeshTransform) {
  auto& app = make_app();
  add_override_plugins(app);
  const BatchCamera camera = spawn_batch_camera(app, 3, CameraRenderMode::ColorDepth);
  spawn_batched_boxes(app, 3);
  ASSERT_TRUE(render_overrides(app));

  ecs::World& render = render::render_app(app).world();
  const ecs::Entity view = twin(app, camera.entity);
  EXPECT_EQ(app.world().get<render::Camera>(camera.entity)->schedule, Batch3d);
  // lavapipe's storage-offset alignment is 16: slots are 64 bytes apart.
  EXPECT_EQ(render.get<BatchUniformOffsets>(view)->offsets, (std::vector<std::uint32_t>{0, 64, 128}));
  EXPECT_EQ(render.resource<BatchSceneCount>().count, 4u);

  const auto color = read<std::uint32_t>(app, camera.color);
  const auto depth = read<float>(app, camera.depth);
  ASSERT_EQ(color.size(), 4u * tile * tile);
  ASSERT_EQ(depth.size(), 4u * tile * tile);
  for (std::size_t w = 0; w < 3; ++w) {
    EXPECT_EQ(color[tile_centre(w)], 0xff0000ffu) << "world " << w << " is red in its tile";
    // The box's near face, 1.75 m ahead in world 0 and one more metre per world.
    EXPECT_NEAR(depth[tile_centre(w)], 1.75f + static_cast<float>(w), 1e-4f) << "world " << w;
    EXPECT_EQ(color[tile_centre(w) - tile / 2 + 1], 0u) << "the tile's left edge shows no box";
  }
  EXPECT_EQ(color[tile_centre(3)], 0u) << "tile 3 holds no world";
}

// A batched colour camera with a resolve key shows its tiles in its picture, tonemapped:
// an HDR one by the tonemapping pass after the resolve (its product keeps the linear
// colour), any other one in its mesh shaders (its product is tonemapped already).
TEST_F(MultiViewTest, ABatchedColourCameraShowsItsTilesTonemapped) {
  auto& app = make_app();
  add_override_plugins(app);
  const PictureSettings hdr{true, render::Tonemapping::AcesFitted, ViewResolveKey::Segmentation};
  const PictureSettings ldr{false, render::Tonemapping::AcesFitted, ViewResolveKey::ColorfulSegmentation};
  const BatchCamera cameras[] = {spawn_batch_camera(app, 3, CameraRenderMode::Color, hdr),
                                 spawn_batch_camera(app, 3, CameraRenderMode::Color, ldr),
                                 spawn_batch_camera(app, 3, CameraRenderMode::Color)};
  // 0.8, 0.4 and 0.2 are 204, 102 and 51 in eight bits, exactly.
  spawn_batched_boxes(app, 3, {0.8f, 0.4f, 0.2f});
  ASSERT_TRUE(render_overrides(app));

  // The ACES fit of (0.8, 0.4, 0.2): the input matrix gives v = (0.62923, 0.42727,
  // 0.24381); (v (v + 0.0245786) − 0.000090537) / (v (0.983729 v + 0.432951) + 0.238081)
  // = (0.45701, 0.32020, 0.16250); the output matrix gives (0.55136, 0.30719, 0.15006).
  const Eigen::Vector3f tonemapped = Eigen::Vector3f(0.55136f, 0.30719f, 0.15006f) * 255.0f;
  const auto rgb = [](std::uint32_t texel) {
    return Eigen::Vector3f(static_cast<float>(texel & 0xff), static_cast<float>((texel >> 8) & 0xff),
                           static_cast<float>((texel >> 16) & 0xff));
  };
  struct Case {
    const char* name;
    const BatchCamera& camera;
    Eigen::Vector3f product;  ///< the colour output, 0–255
    std::optional<Eigen::Vector3f> picture;  ///< none: the target keeps its clear black
  };
  const Case cases[] = {{"HDR", cameras[0], {204, 102, 51}, tonemapped},
                        {"LDR", cameras[1], tonemapped, tonemapped},
                        {"unresolved", cameras[2], {204, 102, 51}, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto product = read<std::uint32_t>(app, c.camera.color);
    ASSERT_EQ(product.size(), 4u * tile * tile);
    const auto picture = app_framework_testing::screenshot(app, c.camera.target);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->data.size(), 4u * 4 * tile * tile);
    std::vector<std::uint32_t> shown(4 * tile * tile);
    std::memcpy(shown.data(), picture->data.data(), picture->data.size());
    for (std::size_t w = 0; w < 3; ++w) {
      EXPECT_LE((rgb(product[tile_centre(w)]) - c.product).cwiseAbs().maxCoeff(), 1.0f) << "world " << w;
      const Eigen::Vector3f expected = c.picture.value_or(Eigen::Vector3f::Zero());
      EXPECT_LE((rgb(shown[tile_centre(w)]) - expected).cwiseAbs().maxCoeff(), 1.0f)
          << "world " << w << ": " << rgb(shown[tile_centre(w)]).transpose();
    }
    // Nothing is drawn into tile 3, and the tonemapped black stays black.
    EXPECT_EQ(rgb(shown[tile_centre(3)]), Eigen::Vector3f::Zero());
  }
}

// A batched view draws only its batched meshes, so it receives shadows when one of them
// does; an ordinary receiver in its sight does not count.
TEST_F(MultiViewTest, ABatchedViewReceivesShadowsOnlyWhenABatchedMeshDoes) {
  for (const bool batched_receives : {true, false}) {
    SCOPED_TRACE(batched_receives ? "a receiving batched mesh" : "batched meshes that receive none");
    auto& app = make_app();
    add_override_plugins(app);
    const BatchCamera camera = spawn_batch_camera(app, 2, CameraRenderMode::Color);
    spawn_batched_boxes(app, 2);
    if (!batched_receives)
      for (ecs::Entity box : ecs::query<ecs::Entity, ecs::With<BatchedTransform>>(app.world()).entities())
        app.world().insert(box, mesh::NotShadowReceiver{});
    spawn_unlit(app, mesh::cuboid({0.25f, 0.25f, 0.25f}), {0, 1, 0}, {0, 0, -2});
    ASSERT_TRUE(render_overrides(app));
    const auto* receivers = render::render_app(app).world().get<pbr::ViewShadowReceivers>(twin(app, camera.entity));
    ASSERT_NE(receivers, nullptr);
    EXPECT_EQ(receivers->any, batched_receives);
  }
}

// A shaded picture drawn while a caster's shadow pipeline still compiles would miss its
// shadow: a batched colour camera's image counts as drawn first in a frame whose shadow
// maps hold every caster.
struct FirstDrawnFrame {
  asset::AssetId<image::Image> image;
  bool seen = false;
  bool with_every_shadow = false;
};

TEST_F(MultiViewTest, ABatchedColourImageCountsAsDrawnFirstInAFrameWithEveryCastersShadow) {
  auto& app = make_app();
  add_override_plugins(app);
  pbr::DirectionalLight sun;
  sun.shadows_enabled = true;
  app.world().spawn(sun, transform::Transform::from_xyz(0, 0, 1));
  const BatchCamera camera = spawn_batch_camera(app, 2, CameraRenderMode::Color);
  spawn_batched_boxes(app, 2);
  app.finish();
  app::SubApp& sub = render::render_app(app);
  sub.world().insert_resource(FirstDrawnFrame{camera.color.id()});
  sub.schedule(render::Render)
      .add_systems(app::system("after_drive_cameras", [](ecs::World& w) {
                     FirstDrawnFrame& first = w.resource<FirstDrawnFrame>();
                     const auto* drawn = w.get_resource<DrawnOverrideImages>();
                     if (first.seen || !drawn || !drawn->contains(first.image)) return;
                     first.seen = true;
                     first.with_every_shadow = pbr::shadow_maps_hold_every_caster(w);
                   }).in_set(std::string(render::RenderSet::Render)).after("drive_cameras"));
  const FirstDrawnFrame& first = sub.world().resource<FirstDrawnFrame>();
  ASSERT_TRUE(app_framework_testing::update_until(app, [&] { return first.seen; }));
  EXPECT_TRUE(first.with_every_shadow);
}

// The writer of the batch uniforms at a device alignment of 256: two cameras of four
// views fill slots 0 … 768 and 1024 … 1792.
TEST_F(MultiViewTest, SlotsOfTwoCamerasOfFourViewsAtAnAlignmentOf256) {
  render::DynamicUniformBuffer matrices(device(), "", batch_uniform_stride(256));
  std::vector<std::uint32_t> offsets;
  for (int i = 0; i < 8; ++i) offsets.push_back(matrices.push(Eigen::Matrix4f::Identity().eval()));
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 256, 512, 768, 1024, 1280, 1536, 1792}));
}

}  // namespace basic_render_test
