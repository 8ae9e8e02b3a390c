#include "app_framework/app/main_schedules.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/component_uniforms.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"

namespace render_toolkit::deferred {

using namespace app_framework;

void DeferredPbrLightingPlugin::build(app::App& app) {
  app.add_systems(app::PostUpdate,
                  app::system("insert_deferred_lighting_pass_id_component", &insert_deferred_lighting_pass_id_component));
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub || !render::find_render_device(sub->world())) return;
  app.add_plugins(render::ExtractComponentPlugin<PbrDeferredLightingDepthId>{});
  app.add_plugins(render::UniformComponentPlugin<PbrDeferredLightingDepthId>{});
  sub->schedule(render::RenderStartup)
      .add_systems(app::system("init_deferred_lighting_layout", &init_deferred_lighting_layout));
  sub->schedule(render::Render)
      .add_systems(app::system("prepare_deferred_lighting_pipelines", &prepare_deferred_lighting_pipelines)
                       .in_set(std::string(render::RenderSet::PrepareResources)));
  sub->schedule(render::Core3d)
      .add_systems(app::system("deferred_opaque_pass_3d_pbr_lighting", &deferred_opaque_pass_3d_pbr_lighting)
                       .in_set(std::string(render::Core3dSet::DeferredLighting)));
}

void insert_deferred_lighting_pass_id_component(ecs::World& main) {
  const auto cameras =
      ecs::query<ecs::Entity, ecs::With<render::DeferredPrepass>, ecs::Without<PbrDeferredLightingDepthId>>(main).entities();
  for (const ecs::Entity camera : cameras) main.insert(camera, PbrDeferredLightingDepthId{1});
}

}  // namespace render_toolkit::deferred
