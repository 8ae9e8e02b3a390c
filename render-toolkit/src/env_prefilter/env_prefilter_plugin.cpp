/*
 * Wires the environment prefilter into the app in two phases. The build phase registers the
 * shaders, the main-world flag and settings, and the system that raises the flag while a request
 * waits. The finish phase sets up the render world: extraction carries the request and the flag
 * across, the sampler is made with the bind groups, and the pass runs in the render set.
 */
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "env_prefilter_systems.hpp"
#include "render_toolkit/shader/embedded_shaders.hpp"

namespace render_toolkit::env_prefilter {

using namespace app_framework;

void EnvPrefilterPlugin::build(app::App& app) {
  for (const char* module : {"equirect_to_cubemap", "mip_downsample", "prefilter_diffuse", "prefilter_specular"})
    shader::register_embedded_shaders(app, std::string("render_toolkit/env_prefilter/") + module);
  // The flag starts raised, so the first extraction reports a change even when no request has been
  // made.
  app.insert_resource(EnvPrefilterModified{shader::ChangeFlag(true)});
  app.insert_resource(EnvPrefilterSettings{});
  app.add_systems(app::PostUpdate,
                  app::system("mark_env_prefilter_modified_on_pending", &mark_env_prefilter_modified_on_pending));
}

void EnvPrefilterPlugin::finish(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  // Without a render sub-app or a device, nothing below is set up and the main-world resources
  // simply stay unused by rendering.
  if (!sub || !render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  render.init_resource<PendingEnvPrefilter>();
  render.init_resource<pbr::UnfilledEnvironmentMaps>();
  render.init_resource<EnvPrefilterModified>();
  render.init_resource<EnvPrefilterSettings>();
  // Pipelines that are already in the render world are kept rather than queued a second time.
  if (!render.contains_resource<EnvPrefilterPipelines>()) render.insert_resource(make_env_prefilter_pipelines(render));
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::chain(app::system("extract_pending_prefilter", &extract_pending_prefilter),
                              app::system("extract_env_prefilter_modified", &extract_env_prefilter_modified)));
  app::Schedule& frame = sub->schedule(render::Render);
  frame.add_systems(app::system("prepare_env_prefilter_bind_groups", &prepare_env_prefilter_bind_groups)
                        .in_set(std::string(render::RenderSet::PrepareBindGroups)));
  // Once per frame before the cameras, whatever schedule they run: the maps light every view.
  frame.add_systems(app::system("env_prefilter_pass", &env_prefilter_pass)
                        .in_set(std::string(render::RenderSet::Render))
                        .before("drive_cameras"));
}

}  // namespace render_toolkit::env_prefilter
