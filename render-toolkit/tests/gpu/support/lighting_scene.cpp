/*
 * Sets up a deferred-lit 16×16 scene, waits until it is really being drawn, and carries pixels to
 * and from the GPU as floats. The plug-ins go in first, then the camera, and update_until_lit runs
 * frames until the camera's counterpart in the render world has a usable lighting pipeline. The
 * camera lives in the main world while its pipeline lives in the render world, and RenderEntity
 * links the two. The 16×16 size is shared by the camera target, half_float_target and read_rgba,
 * so it has to change in all of them at once.
 */
#include "lighting_scene.hpp"

#include <cstring>
#include <span>
#include <numbers>

#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/core_3d_plugin.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/transform/propagate.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {

using namespace app_framework;

namespace {

float half_to_float(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  // A zero exponent marks zero and the subnormals, which have no implicit leading 1 and count in
  // steps of 2^-24.
  if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
  return sign * std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, exponent - 15);
}

// Rebiases the exponent from 127 to 15 and cuts the mantissa to 10 bits, rounding towards zero.
// For 1.5 the exponent is 15 and the mantissa 0x200, giving 0x3E00. Magnitudes must stay below
// 65536, where the five exponent bits run out.
std::uint16_t float_to_half(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const std::uint32_t sign = (bits >> 16) & 0x8000;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  // Magnitudes below 2^-14 become zero with their sign kept; no subnormals are produced.
  if (exponent <= 0) return static_cast<std::uint16_t>(sign);
  const std::uint32_t mantissa = (bits >> 13) & 0x3FF;
  return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(exponent) << 10) | mantissa);
}

}  // namespace

void add_deferred_plugins(app::App& app, float ambient) {
  app.add_plugins(transform::TransformPlugin{});
  pbr::PbrPlugin pbr;
  // Leaves the lighting of the g-buffer to DeferredPbrLightingPlugin, added below, instead of
  // running two lighting passes.
  pbr.add_default_deferred_lighting_plugin = false;
  app.add_plugins(pbr);
  app.add_plugins(render::AntiAliasingPlugin{});
  app.add_plugins(render_toolkit::deferred::DeferredPbrLightingPlugin{});
  app.world().insert_resource(render::DefaultOpaqueRendererMethod{render::OpaqueRendererMethod::Deferred});
  // Changes the existing resource in place, so it has to come after the plug-ins are added.
  app.world().resource<pbr::AmbientLight>().brightness = ambient;
}

ecs::Entity spawn_top_camera(app::App& app) {
  // A 32-bit float target keeps lit values above 1 and avoids the rounding of an 8-bit format.
  const auto target =
      app.world().resource<asset::Assets<image::Image>>().add(image::Image::render_target(16, 16, render::TextureFormat::Rgba32Float));
  render::Camera camera;
  camera.target = render::ImageTarget{target, 1.0f};
  camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  transform::Transform pose;
  pose.translation = {0.0f, 5.0f, 0.0f};
  // A turn of -90° about X takes the viewing axis -Z to -Y, and the camera's up axis +Y to world
  // -Z.
  pose.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(-std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));
  return app.world().spawn(camera, render::Camera3d{}, pose,
                           render::Projection{render::OrthographicProjection{0.125f, 0.0f, 100.0f}},
                           render::Tonemapping::None, render::DebandDither::Disabled,
                           render::Exposure::from_multiplier(1.0f), render::DepthPrepass{}, render::NormalPrepass{},
                           render::DeferredPrepass{});
}

// Dereferences the component without a check, so the app must have been updated often enough for
// the camera to have one.
ecs::Entity render_view(app::App& app, ecs::Entity camera) { return app.world().get<render::RenderEntity>(camera)->id; }

bool update_until_lit(app::App& app, ecs::Entity camera) {
  ecs::World& render = render::render_app(app).world();
  const bool ready = app_framework_testing::update_until(app, [&] {
    // Either component can be absent during the first frames, so each lookup may give null and
    // simply means not ready yet.
    const auto* twin = app.world().get<render::RenderEntity>(camera);
    const auto* pipeline = twin ? render.get<render_toolkit::deferred::DeferredLightingPipeline>(twin->id) : nullptr;
    // The meshes' own pipelines too: the g-buffer holds only what the prepass drew.
    const auto& stats = render.resource<pbr::PbrRenderStats>();
    // Requiring queued items matters because a frame that queued nothing also skipped nothing and
    // would otherwise pass as complete.
    return pipeline && render::pipeline_cache(render).get_pipeline(pipeline->pipeline_id) && stats.queued_items > 0 &&
           stats.skipped_items == 0;
  });
  if (ready) app.update();
  return ready;
}

std::shared_ptr<render::TextureView> half_float_target(app::App& app, const Eigen::Vector4f& value) {
  render::RenderDevice& device = render::render_device(render::render_app(app).world());
  auto texture = render::Texture::create(
      device, {"test target", {16, 16, 1}, 1, render::TextureFormat::Rgba16Float,
               render::TextureUsage::TextureBinding | render::TextureUsage::CopyDst | render::TextureUsage::CopySrc |
                   render::TextureUsage::RenderAttachment});
  std::vector<std::uint16_t> halves;
  // 256 is 16 × 16 texels. The value passes through float_to_half and is truncated, so 0.1 is
  // stored as about 0.099976; comparisons need to allow for that.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 4; ++c) halves.push_back(float_to_half(value[c]));
  render::write_texture(device, texture, 0, 0, std::as_bytes(std::span(halves)));
  return render::TextureView::create(texture);
}

std::vector<Eigen::Vector4f> read_rgba(app::App& app, const render::TextureView& view) {
  const auto bytes = render::read_texture(render::render_device(render::render_app(app).world()), view.texture_ptr());
  const bool half = view.texture().descriptor().format == render::TextureFormat::Rgba16Float;
  // The texel count is fixed, so the texture must hold at least 16×16 texels. Formats other than
  // Rgba16Float are read as four 32-bit floats.
  std::vector<Eigen::Vector4f> out(256);
  for (std::size_t i = 0; i < 256; ++i)
    for (int c = 0; c < 4; ++c) {
      if (half) {
        std::uint16_t h;
        std::memcpy(&h, bytes.data() + (i * 4 + c) * 2, 2);
        out[i][c] = half_to_float(h);
      } else {
        std::memcpy(&out[i][c], bytes.data() + (i * 4 + c) * 4, 4);
      }
    }
  return out;
}

}  // namespace render_toolkit_test
