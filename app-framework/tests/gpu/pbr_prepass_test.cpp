/*
 * Renders small scenes with prepasses switched on by components on the camera, then reads single
 * texels of the resulting textures and compares them with values derived by hand. The textures
 * belong to the camera's counterpart in the render world, so a frame has to be rendered before
 * they can be looked up. Tests about motion and previous depth depend on the exact number of
 * frames: the scene is changed, one update runs, and the texels are read before another frame
 * replaces the history.
 */
#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/gbuffer.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/prepass_textures.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

using namespace app_framework;
using pbr::StandardMaterial;

class PbrPrepassTest : public GpuTest {};

namespace {

// Follows the link from the camera to its render-world entity and returns a reference to the
// component there. Both lookups are dereferenced unchecked, so the camera must have been rendered
// already.
const pbr::ViewPrepassTextures& prepass_textures(app::App& app, const PbrCamera& camera) {
  const ecs::Entity twin = app.world().get<render::RenderEntity>(camera.entity)->id;
  return *render::render_app(app).world().get<pbr::ViewPrepassTextures>(twin);
}

/// The bytes of texel (x, y) of a 128-wide texture of `size`-byte texels.
std::vector<std::byte> read_texel(app::App& app, const std::shared_ptr<render::TextureView>& view, int x, int y,
                                  std::size_t size) {
  const auto bytes = render::read_texture(render::render_device(render::render_app(app).world()), view->texture_ptr());
  // Rows are taken as tightly packed, 128 texels each: texel (64, 64) of a 4-byte format starts at
  // byte (64 · 128 + 64) · 4 = 33024. A picture of another width would yield the wrong texel.
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>((y * 128 + x) * size);
  return {at, at + static_cast<std::ptrdiff_t>(size)};
}

// Decodes a 16-bit float: 1 sign bit, 5 exponent bits with bias 15, 10 mantissa bits. 0x3E00 has
// exponent 15 and mantissa 512, giving 1.5. Exponent 0 has no implicit leading one, which covers
// zero and the subnormals.
float half_to_float(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
  return sign * std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, exponent - 15);
}

// The texel holds two half floats, x then y, in UV units: 1 is the full width or height of the
// picture.
Eigen::Vector2f motion_at(app::App& app, const PbrCamera& camera, int x, int y) {
  const auto bytes = read_texel(app, prepass_textures(app, camera).motion_vectors, x, y, 4);
  std::uint16_t h[2];
  std::memcpy(h, bytes.data(), 4);
  return {half_to_float(h[0]), half_to_float(h[1])};
}

}  // namespace

TEST_F(PbrPrepassTest, TheGBufferAtAPixelDecodesToTheMaterialAndNormalAndIsLitByHand) {
  auto& app = make_app();
  add_pbr_plugins(app);
  app.world().insert_resource(render::DefaultOpaqueRendererMethod{render::OpaqueRendererMethod::Deferred});
  transform::Transform sun;
  const Eigen::Vector3f to_light = Eigen::Vector3f(0.3f, 1.0f, 0.5f).normalized();
  // The light shines along its −Z, so +Z is turned to point at the sun.
  sun.rotation = app_framework::transform::rotation_between(Eigen::Vector3f::UnitZ(), to_light);
  pbr::DirectionalLight light;
  light.illuminance = 2.0f;
  app.world().spawn(light, sun);
  StandardMaterial material = StandardMaterial::from_color({0.8f, 0.8f, 0.8f, 1.0f});
  // No reflectance means no specular term, which leaves the plain Lambert formula used at the end
  // of the test.
  material.reflectance = 0.0f;
  material.perceptual_roughness = 1.0f;
  material.emissive = {0.25f, 0.5f, 0.0f, 1.0f};
  spawn_mesh(app, mesh::plane({2.0f, 2.0f}), material);
  const PbrCamera camera = spawn_camera_3d(app, {3.0f, 3.0f, 4.0f}, Eigen::Vector3f::Zero());
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, render::NormalPrepass{});
  app.world().insert(camera.entity, render::DeferredPrepass{});
  const auto picture = render_scene(app, camera);
  ASSERT_TRUE(picture);
  const Eigen::Vector2i p = pixel_of(app, camera, {-1.5f, 0.0f, 1.5f});
  const auto& textures = prepass_textures(app, camera);

  const auto words_bytes = read_texel(app, textures.deferred, p.x(), p.y(), 16);
  std::array<std::uint32_t, 4> words;
  std::memcpy(words.data(), words_bytes.data(), 16);
  const pbr::GBufferSample g = pbr::unpack_gbuffer(words);
  EXPECT_LT((g.base_color - Eigen::Vector3f::Constant(0.8f)).norm(), 1e-3f);
  EXPECT_NEAR(g.perceptual_roughness, 1.0f, 1e-3f);
  EXPECT_NEAR(g.reflectance, 0.0f, 1e-3f);
  EXPECT_NEAR(g.metallic, 0.0f, 1e-3f);
  EXPECT_NEAR(g.occlusion, 1.0f, 1e-3f);
  EXPECT_LT((g.emissive - Eigen::Vector3f(0.25f, 0.5f, 0.0f)).norm(), 1e-3f);
  EXPECT_LT((g.normal - Eigen::Vector3f::UnitY()).norm(), 1e-3f);
  EXPECT_EQ(g.flags, pbr::gbuffer_flag_fog_enabled);
  EXPECT_EQ(read_texel(app, textures.deferred_lighting_pass_id, p.x(), p.y(), 1)[0], std::byte{1});
  // Id 0 marks a pixel that no mesh wrote, and the final picture is black there.
  EXPECT_EQ(read_texel(app, textures.deferred_lighting_pass_id, 0, 0, 1)[0], std::byte{0}) << "no mesh in the corner";

  // The normal prepass: n · 0.5 + 0.5 with perceptual roughness in alpha.
  const auto normal_bytes = read_texel(app, textures.normal, p.x(), p.y(), 8);
  // The plane's normal (0, 1, 0) is stored as (0.5, 1, 0.5), and the roughness of 1 fills the
  // fourth channel.
  std::uint16_t normal[4];
  std::memcpy(normal, normal_bytes.data(), 8);
  EXPECT_NEAR(half_to_float(normal[0]), 0.5f, 1e-3f);
  EXPECT_NEAR(half_to_float(normal[1]), 1.0f, 1e-3f);
  EXPECT_NEAR(half_to_float(normal[2]), 0.5f, 1e-3f);
  EXPECT_NEAR(half_to_float(normal[3]), 1.0f, 1e-3f);

  // Deferred lighting: Lambert plus emissive, as the forward path lights it.
  const float lit = 0.8f / std::numbers::pi_v<float> * 2.0f * to_light.y();
  EXPECT_TRUE(near_color(texel(*picture, p.x(), p.y()), Eigen::Vector3f(lit + 0.25f, lit + 0.5f, lit), 1));
  EXPECT_EQ(texel(*picture, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(PbrPrepassTest, MotionVectorsAreZeroForAStillSceneAndFollowACubeMovedOneUnit) {
  auto& app = make_app();
  add_pbr_plugins(app);
  StandardMaterial material = StandardMaterial::from_color({1, 1, 1, 1});
  material.unlit = true;
  const ecs::Entity cube = spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), material);
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 5.0f}, Eigen::Vector3f::Zero());
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, render::MotionVectorPrepass{});
  ASSERT_TRUE(render_scene(app, camera));
  // A second frame with nothing changed, so the previous and current positions of the cube are the
  // same.
  app.update();
  EXPECT_EQ(motion_at(app, camera, 64, 64), Eigen::Vector2f::Zero());

  // Only one update may follow the move: after another, the previous position would equal the new
  // one and the motion would be zero again.
  app.world().get_mut<transform::Transform>(cube).value()->translation.x() = 1.0f;
  app.update();
  // Every point of the front face (z = 0.5, 4.5 in front of the eye) moved by +1 in x at
  // the same depth: NDC x moves by f / 4.5 with f = 1 / tan(22.5°), UV by half that.
  const float f = 1.0f / std::tan(0.7853982f / 2);
  // Sampled where the cube is now, not where it was. The expected motion is 0.5 · 2.414 / 4.5,
  // about 0.268 of the picture's width.
  const Eigen::Vector2i centre = pixel_of(app, camera, {1.0f, 0.0f, 0.5f});
  const Eigen::Vector2f motion = motion_at(app, camera, centre.x(), centre.y());
  EXPECT_NEAR(motion.x(), 0.5f * f / 4.5f, 2e-4f);
  EXPECT_NEAR(motion.y(), 0.0f, 2e-4f);
  EXPECT_EQ(motion_at(app, camera, 2, 64), Eigen::Vector2f::Zero()) << "nothing drawn there";
}

TEST_F(PbrPrepassTest, TheDoubleBufferedDepthKeepsLastFramesDepth) {
  auto& app = make_app();
  add_pbr_plugins(app);
  StandardMaterial material = StandardMaterial::from_color({1, 1, 1, 1});
  material.unlit = true;
  const ecs::Entity cube = spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), material);
  // Leaves a mesh in the view once the large cube is gone, far enough to the side not to cover the
  // centre pixel.
  spawn_mesh(app, mesh::cuboid({0.1f, 0.1f, 0.1f}), material, {1.5f, 1.5f, 0.0f});  // stays
  const PbrCamera camera = spawn_camera_3d(app, {0.0f, 0.0f, 5.0f}, Eigen::Vector3f::Zero());
  app.world().insert(camera.entity, render::DepthPrepass{});
  app.world().insert(camera.entity, render::DepthPrepassDoubleBuffer{});
  ASSERT_TRUE(render_scene(app, camera));
  const auto depth_at_centre = [&](const std::shared_ptr<render::TextureView>& view) {
    // The vector returned by read_texel is a temporary that lives until the end of the memcpy
    // statement, so its data() stays valid for the copy.
    float depth;
    std::memcpy(&depth, read_texel(app, view, 64, 64, 4).data(), 4);
    return depth;
  };
  // Reversed depth of the front face, 4.5 in front of an eye with near 0.1: 0.1 / 4.5.
  EXPECT_NEAR(depth_at_centre(prepass_textures(app, camera).depth), 0.1f / 4.5f, 1e-6f);
  // One frame after this, the current depth lacks the cube while the previous depth still shows
  // it; a second frame would lose it from both.
  app.world().despawn(cube);
  app.update();
  // Looked up again, because the update may have replaced the component or its views.
  const auto& textures = prepass_textures(app, camera);
  EXPECT_NE(textures.depth, textures.previous_depth);
  // With reversed depth 0 is the far end, the value left where nothing is drawn.
  EXPECT_EQ(depth_at_centre(textures.depth), 0.0f) << "nothing there now";
  EXPECT_NEAR(depth_at_centre(textures.previous_depth), 0.1f / 4.5f, 1e-6f) << "the cube, last frame";
}

TEST_F(PbrPrepassTest, ACamerasDepthUsagesAreAddedToWhatTheViewsPassesNeed) {
  auto& app = make_app();
  add_pbr_plugins(app);
  spawn_mesh(app, mesh::cuboid({0.5f, 0.5f, 0.5f}), StandardMaterial::from_color({0.8f, 0.8f, 0.8f, 1.0f}));
  const PbrCamera plain = spawn_camera_3d(app, {0.0f, 0.0f, 5.0f}, Eigen::Vector3f::Zero());
  const PbrCamera copied = spawn_camera_3d(app, {0.0f, 1.0f, 5.0f}, Eigen::Vector3f::Zero());
  // Set before the first frame, so the usage is already known when the depth texture is created.
  app.world().get_mut<render::Camera3d>(copied.entity)->get_mut().depth_texture_usages |= render::TextureUsage::CopyDst;
  // A single render through the plain camera is enough: the textures of both cameras are read
  // afterwards.
  ASSERT_TRUE(render_scene(app, plain));
  const auto usage = [&](const PbrCamera& camera) {
    return prepass_textures(app, camera).depth->texture_ptr()->descriptor().usage;
  };
  // Passes of the view sample its depth: it stays bindable whatever the camera asks.
  EXPECT_EQ(render::Camera3d{}.depth_texture_usages, render::TextureUsage::RenderAttachment);
  // The camera's default asks for RenderAttachment alone, as checked just above, so this bit can
  // only have been added for the view's passes.
  EXPECT_TRUE(usage(plain) & render::TextureUsage::TextureBinding);
  EXPECT_FALSE(usage(plain) & render::TextureUsage::CopyDst);
  EXPECT_TRUE(usage(copied) & render::TextureUsage::TextureBinding);
  EXPECT_TRUE(usage(copied) & render::TextureUsage::CopyDst);
}

}  // namespace app_framework_test
