/*
 * Sets up gizmo groups: each has a line buffer in the main world and a copy of its config and
 * segments in the render world. The buffer is cleared in the First schedule, filled during the
 * frame, then read by extraction.
 */
#include "app_framework/gizmos/gizmo_plugin.hpp"

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace app_framework::gizmos {

#ifdef TARVEN_RENDER_GPU
void build_gpu_gizmos(app::App& app);
#endif

void GizmoPlugin::build(app::App& app) {
  app.world().init_resource<GizmoConfigStore>();
  init_gizmo_group<DefaultGizmoConfigGroup>(app);
  if (app::SubApp* render = app.find_sub_app(render::RenderApp)) {
    render->world().init_resource<ExtractedGizmos>();
    render->world().init_resource<GizmoRenderStats>();
  }
#ifdef TARVEN_RENDER_GPU
  build_gpu_gizmos(app);
#endif
}

void detail::add_gizmo_group(app::App& app, std::string_view name, GizmoConfig config, BufferOf buffer_of) {
  // Creates the store if needed, so a group can be registered before the plugin is built.
  app.world().init_resource<GizmoConfigStore>().insert(name, config);
  // The extraction system captures this owned copy, as the string view may not outlive the call.
  const std::string group(name);
  app.add_systems(app::First,
                  app::system("clear_gizmos<" + group + ">", [buffer_of](ecs::World& world) { buffer_of(world).clear(); }));
  app::SubApp* render = app.find_sub_app(render::RenderApp);
  if (!render) return;
  render->world().init_resource<ExtractedGizmos>();
  render->schedule(render::ExtractSchedule)
      .add_systems(app::system("extract_gizmos<" + group + ">", [buffer_of, group](ecs::World& render_world) {
        ecs::World& main = *render_world.resource<render::MainWorld>().world;
        ExtractedGizmoGroup& out = render_world.resource<ExtractedGizmos>().groups[group];
        out.config = main.resource<GizmoConfigStore>().config(group);
        // Clearing before the enabled test keeps a disabled group from showing its previous lines.
        out.segments.clear();
        if (out.config.enabled) out.segments = buffer_of(main).segments();
      }));
}

}  // namespace app_framework::gizmos
