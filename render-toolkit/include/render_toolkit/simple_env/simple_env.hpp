#pragma once

// The simple environment: soft image-based lighting of one colour for scenes without an
// environment map of their own. Two small cube maps (diffuse 32², specular 64² with 5
// mips) are filled on the GPU with the configured colour (the raw linear colour, so the
// lighting equals a uniform environment of that colour) and attached as the engine's
// EnvironmentMapLight to every 3-D camera that has none, marked SimpleEnvLight. The maps
// are redrawn only after the configuration changes or `mark_modified`.
//
// Main world: the application inserts an enabled SimpleEnvConfig; the images are made on
// the first post-update with it enabled and kept while SimpleEnvResources lives. Disabling
// (or removing the config) strips the light from the marked cameras.
// Render world: the config and handles are copied each frame; the uniform buffer is made
// again only when the colour changes, the bind group only when the buffer does; the pass
// (RenderSet::Render, before the cameras, whatever schedule they run) draws 6 + 30 small
// passes once per change. New maps are UnfilledEnvironmentMaps until it first draws them:
// the views they light wait instead of being lit by memory no pass has written.

#include <memory>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "render_toolkit/shader/change_flag.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::simple_env {

struct SimpleEnvConfig {
  app_framework::render::LinearRgba color{0.0423f, 0.0423f, 0.0423f, 1.0f};
  /// The environment light's intensity (cd/m²).
  float intensity = 2000.0f;
  bool enabled = false;
};

/// Whether the maps need redrawing (main and render world).
struct SimpleEnvModified {
  shader::ChangeFlag flag;
  /// Asks for a redraw (after a change the config does not show).
  void mark_modified() const { flag.store(true); }
};

/// The two cube images (main world: made on first use; render world: copied, or the
/// engine's default handles when the main world has none).
struct SimpleEnvResources {
  app_framework::asset::Handle<app_framework::image::Image> diffuse;
  app_framework::asset::Handle<app_framework::image::Image> specular;
};

/// On a 3-D camera whose environment light this module attached.
struct SimpleEnvLight {};

/// The colour uniform "simple_env_uniform" and the colour it holds (render world).
struct SimpleEnvUniformBuffer {
  app_framework::render::LinearRgba color;
  std::shared_ptr<app_framework::render::Buffer> buffer;
};

/// "simple_env_bind_group" and the buffer it binds (render world).
struct SimpleEnvBindGroup {
  std::shared_ptr<app_framework::render::BindGroup> group;
  std::shared_ptr<app_framework::render::Buffer> buffer;
};

struct SimpleEnvPipeline {
  std::shared_ptr<app_framework::render::BindGroupLayout> layout;
  app_framework::render::CachedPipelineId diffuse_pipeline = 0;
  app_framework::render::CachedPipelineId specular_pipeline = 0;
};

inline constexpr std::uint32_t diffuse_size = 32;
inline constexpr std::uint32_t specular_size = 64;
inline constexpr std::uint32_t specular_mips = 5;

/// The diffuse cube (32², 1 mip, zeros) and the specular cube (64², 5 mips, no pixels),
/// RGBA16F, for sampling and drawing into.
app_framework::image::Image simple_env_diffuse_image();
app_framework::image::Image simple_env_specular_image();

class SimpleEnvPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
  void finish(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::simple_env

TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvConfig, "render_toolkit::simple_env::SimpleEnvConfig");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvModified, "render_toolkit::simple_env::SimpleEnvModified");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvResources, "render_toolkit::simple_env::SimpleEnvResources");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvLight, "render_toolkit::simple_env::SimpleEnvLight");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvUniformBuffer, "render_toolkit::simple_env::SimpleEnvUniformBuffer");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvBindGroup, "render_toolkit::simple_env::SimpleEnvBindGroup");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvPipeline, "render_toolkit::simple_env::SimpleEnvPipeline");
TARVEN_TYPE_NAME(render_toolkit::simple_env::SimpleEnvPlugin, "render_toolkit::simple_env::SimpleEnvPlugin");
