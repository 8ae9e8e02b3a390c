/*
 * Wires ambient occlusion into the render sub-app: it checks the device, creates the shared
 * resources and schedules the systems. Settings and globals are extracted first; pipelines,
 * textures, view data and bind groups are then prepared in their render sets, and ssao_ext records
 * the work in the 3D schedule. The render side is set up in finish, which needs the sub-app and
 * its device to be there already.
 */
#include "app_framework/app/frame_count.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::ssao {

using namespace app_framework;

void ScreenSpaceAmbientOcclusionExtPlugin::build(app::App& app) {
  // The AO pass's globals carry the frame count.
  app::add_plugin_if_not(app, app::FrameCountPlugin{});
}

// With no render sub-app or no device it returns without a message, and the app runs without the
// effect.
void ScreenSpaceAmbientOcclusionExtPlugin::finish(app::App& app) {
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub) return;
  ecs::World& render = sub->world();
  render::RenderDevice* device = render::find_render_device(render);
  if (!device) return;
  // Five is what the depth preprocessing binds at once, one storage texture for each mip.
  // Returning here skips the resources and the systems alike, so no system is scheduled whose
  // resources are missing.
  if (max_storage_textures_per_shader_stage(*device) < 5) {
    TARVEN_LOG_WARN("render_toolkit::ssao",
                    "ScreenSpaceAmbientOcclusionExtPlugin not loaded. GPU lacks support: "
                    "Limits::max_storage_textures_per_shader_stage is less than 5.");
    return;
  }
  // Each resource is added only if absent, so one inserted earlier is kept rather than replaced.
  if (!render.get_resource<SsaoExtPipelines>())
    render.insert_resource(make_ssao_pipelines(*device, ssao_storage_format(*device), &render::pipeline_cache(render)));
  if (!render.get_resource<ViewportSizeUniforms>())
    render.insert_resource(ViewportSizeUniforms{render::DynamicUniformBuffer(*device, "viewport_size_uniforms")});
  if (!render.get_resource<SsaoSpecializedPipelines>()) render.insert_resource(SsaoSpecializedPipelines{});
  if (!render.get_resource<SsaoGlobalsBuffer>()) render.insert_resource(SsaoGlobalsBuffer{});

  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("render_toolkit::ssao::extract_ssao_settings", &extract_ssao_settings));
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("render_toolkit::ssao::extract_ssao_globals", &extract_ssao_globals));
  // The sets carry the order between these systems: bind groups refer to the textures, so they
  // belong to a later set than prepare_ssao_textures.
  app::Schedule& frame = sub->schedule(render::Render);
  frame.add_systems(app::system("render_toolkit::ssao::prepare_ssao_pipelines", &prepare_ssao_pipelines)
                        .in_set(std::string(render::RenderSet::Queue)));
  frame.add_systems(app::system("render_toolkit::ssao::prepare_ssao_textures", &prepare_ssao_textures)
                        .in_set(std::string(render::RenderSet::PrepareResources)));
  frame.add_systems(app::system("render_toolkit::ssao::prepare_ssao_view_data", &prepare_ssao_view_data)
                        .in_set(std::string(render::RenderSet::PrepareBindGroups)));
  // After the view data, so the bind groups name the buffer this frame's sizes are in.
  frame.add_systems(app::system("render_toolkit::ssao::prepare_ssao_bind_groups", &prepare_ssao_bind_groups)
                        .in_set(std::string(render::RenderSet::PrepareBindGroups))
                        .after("render_toolkit::ssao::prepare_ssao_view_data"));
  // The pass samples the prepass depth and normals, so it must not move ahead of the work that
  // draws them.
  sub->schedule(render::Core3d)
      .add_systems(app::system("render_toolkit::ssao::ssao_ext", &ssao_ext)
                       .in_set(std::string(render::Core3dSet::DeferredPrepass))
                       .after("copy_deferred_lighting_id"));
}

}  // namespace render_toolkit::ssao

