/*
 * Registers the effect with the application in two stages. build files the shaders and the
 * blue-noise bytes, and sets up extraction of the settings component if there is a render sub-app.
 * finish then needs a render device with enough storage images per stage; it creates the shared
 * GPU resources and adds the systems that extract, prepare and record. If one of those conditions
 * fails, finish adds nothing and the effect stays off.
 */
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "render_toolkit/shader/embedded_shaders.hpp"
#include "render_toolkit/ssgi/blue_noise.hpp"
#include "render_toolkit/ssgi/denoise_params_buffer.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework;

namespace {

/// The compiled passes, in the order they are filed. The shared library ssgi_common is
/// compiled into each of them, so it has no file of its own.
constexpr const char* ssgi_modules[] = {"preprocess_depth", "surface_tags",     "tile_compact",    "prepare_indirect_args",
                                        "ssgi_prepare",     "ssr",              "denoise_spatial", "ssgi",
                                        "denoise_temporal", "denoise_bilateral", "upsample"};

// Keeps a resource that is already present. The argument is built before the check, so a value
// that exists already is made again and dropped.
template <class R>
void insert_if_missing(ecs::World& world, R value) {
  if (!world.contains_resource<R>()) world.insert_resource(std::move(value));
}

}  // namespace

std::uint32_t max_storage_textures_per_shader_stage(const render::RenderDevice& device) {
  return device.limits().maxPerStageDescriptorStorageImages;
}

void ScreenSpaceGiPlugin::build(app::App& app) {
  for (const char* module : ssgi_modules) shader::register_embedded_shaders(app, std::string("render_toolkit/ssgi/") + module);
  embed_blue_noise(app.world().resource<asset::EmbeddedAssetRegistry>());
  // The component's extraction plugin may have been added elsewhere, and is added here only if it
  // was not.
  if (app.find_sub_app(render::RenderApp))
    app::add_plugin_if_not(app, render::ExtractComponentPlugin<ScreenSpaceGlobalIllumination>{});
}

void ScreenSpaceGiPlugin::finish(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  // An application without a render sub-app still has the embedded assets from build, but gets no
  // systems.
  if (!sub) return;
  ecs::World& render = sub->world();
  render::RenderDevice* device = render::find_render_device(render);
  if (!device) return;
  // The hi-Z pass binds five storage images in one compute stage.
  if (storage_texture_limit(*device) < 5) {
    TARVEN_LOG_WARN("render_toolkit::ssgi", "{}", ssgi_limit_warning);
    return;
  }
  // The buffer is shared by pointer; the prepare systems are scheduled below.
  insert_if_missing(render, SampleDataBuffer{std::make_shared<render::DynamicUniformBuffer>(
                                *device, "sample_data_buffer", ssgi_uniform_alignment)});
  insert_if_missing(render, make_denoise_params_buffer(*device));
  insert_if_missing(render, SsgiSettingsUniforms{std::make_shared<render::DynamicUniformBuffer>(
                                *device, "ssgi_settings_uniforms", ssgi_uniform_alignment)});
  // Checked by hand instead of through insert_if_missing, which would build its argument first and
  // queue the full set of pipelines again even when the resource exists.
  if (!render.contains_resource<ScreenSpaceGiPipelines>())
    render.insert_resource(make_screen_space_gi_pipelines(render, app.world().resource<asset::AssetServer>()));
  render.init_resource<SsgiSampleStates>();

  // After the component's own extraction, whose unclamped copy this replaces.
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("render_toolkit::ssgi::extract_ssgi_data", &extract_ssgi_data)
                       .after(std::string(tarven_utils::type_name<render::ExtractComponentPlugin<ScreenSpaceGlobalIllumination>>())));
  app::Schedule& frame = sub->schedule(render::Render);
  const std::string resources(render::RenderSet::PrepareResources);
  // This system and the next two share a set with no order declared between them here, so none of
  // them should count on another having run first in the same frame.
  frame.add_systems(app::system("render_toolkit::ssgi::prepare_screen_space_buffer", &prepare_screen_space_buffer)
                        .in_set(resources));
  frame.add_systems(app::system("render_toolkit::ssgi::prepare_sample_data", &prepare_sample_data).in_set(resources));
  frame.add_systems(app::system("render_toolkit::ssgi::prepare_ssgi_data", &prepare_ssgi_data).in_set(resources));
  // Bind groups refer to the textures and buffers made for the frame, which is why this system
  // sits in a different set from the three that prepare resources.
  frame.add_systems(app::system("render_toolkit::ssgi::prepare_screen_space_gi_bind_group",
                                &prepare_screen_space_gi_bind_group)
                        .in_set(std::string(render::RenderSet::PrepareBindGroups)));
  // The surface tags read the g-buffer, which the deferred prepass writes.
  sub->schedule(render::Core3d)
      .add_systems(app::system("render_toolkit::ssgi::screen_space_gi", &screen_space_gi)
                       .after(std::string(render::Core3dSet::DeferredPrepass))
                       .before(std::string(render::Core3dSet::DeferredLighting)));
}

}  // namespace render_toolkit::ssgi
