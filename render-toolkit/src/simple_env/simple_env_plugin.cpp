/*
 * Wires the simple environment into the app in two stages. build registers the shaders and the
 * main-world systems; finish adds the pipeline, the extraction and the drawing to the render
 * sub-app, because these need a render device. The modified flag links the halves: it is raised in
 * the main world, moved across by extraction and lowered by the pass.
 */
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "render_toolkit/shader/embedded_shaders.hpp"
#include "simple_env_systems.hpp"

namespace render_toolkit::simple_env {

using namespace app_framework;

void SimpleEnvPlugin::build(app::App& app) {
  shader::register_embedded_shaders(app, "render_toolkit/simple_env/envmap");
  // The flag starts raised so that the maps are drawn the first time, even if no config change is
  // seen.
  app.insert_resource(SimpleEnvModified{shader::ChangeFlag(true)});
  app.add_systems(app::PostUpdate,
                  app::system("mark_simple_env_modified_on_config_change", &mark_simple_env_modified_on_config_change));
  app.add_systems(app::PostUpdate, app::system("prepare_simple_env_textures", &prepare_simple_env_textures));
}

void SimpleEnvPlugin::finish(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  // Without a render sub-app or device the main-world systems still run, but no maps are drawn.
  if (!sub || !render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  // The extraction and pass functions fetch several of these with resource(), which expects them
  // to exist, so defaults go in before the first frame. The default SimpleEnvResources also gives
  // the first extraction something to compare with.
  render.init_resource<SimpleEnvModified>();
  render.init_resource<SimpleEnvConfig>();
  render.init_resource<SimpleEnvResources>();
  render.init_resource<pbr::UnfilledEnvironmentMaps>();
  // A pipeline resource that is already there is kept, so the shaders are not queued twice.
  if (!render.contains_resource<SimpleEnvPipeline>()) init_simple_env_pipeline(render);
  app::Schedule& extract = sub->schedule(render::ExtractSchedule);
  extract.add_systems(app::system("extract_simple_env_modified", &extract_simple_env_modified));
  extract.add_systems(app::system("extract_simple_env_settings", &extract_simple_env_settings));
  extract.add_systems(app::system("extract_simple_env_resources", &extract_simple_env_resources));
  app::Schedule& frame = sub->schedule(render::Render);
  // The uniform is prepared in an earlier set than the bind group that refers to it; in the other
  // order a new colour would reach the bind group a frame late.
  frame.add_systems(app::system("prepare_simple_env_uniform", &prepare_simple_env_uniform)
                        .in_set(std::string(render::RenderSet::PrepareResources)));
  frame.add_systems(app::system("prepare_simple_env_bind_group", &prepare_simple_env_bind_group)
                        .in_set(std::string(render::RenderSet::PrepareBindGroups)));
  // Once per frame before the cameras, whatever schedule they run (a batched camera's
  // Batch3d too): the maps light every 3-D view.
  frame.add_systems(app::system("simple_env_pass", &simple_env_pass)
                        .in_set(std::string(render::RenderSet::Render))
                        .before("drive_cameras"));
}

}  // namespace render_toolkit::simple_env
