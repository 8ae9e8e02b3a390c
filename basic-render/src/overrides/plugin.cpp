/*
 * Assembles the override rendering: it adds the segmentation, depth, multi-view and post-resolve
 * plugins, then creates the shared render-world resources and schedules the systems. Each frame,
 * extraction copies the camera settings and gives the views their phases, mode changes are noted,
 * pipelines are specialised, the phases are filled and depth textures are prepared. override_pass
 * then records the draws. The systems share data only through resources and view components, so
 * the ordering constraints here are what makes each one find its input.
 */
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "basic_render/overrides.hpp"
#include "basic_render/resolve.hpp"
#include "override_systems.hpp"

namespace basic_render {

using namespace app_framework;

void OverrideCorePlugin::build(app::App& app) {
  app.add_plugins(SegmentationPlugin{});
  app.add_plugins(DepthPlugin{});
  app.add_plugins(MultiViewPlugin{});
  app.add_plugins(PostResolvePlugin{});
  app.add_plugins(render::ExtractComponentPlugin<CameraRenderMode>{});
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  // Without a render app or device nothing below is set up, though the plugins above have been
  // added.
  if (!sub || !render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  // The segmentation and depth plugins have already registered draw functions in this resource, so
  // it must be kept here, not replaced.
  render.init_resource<OverrideDrawFunctions>();
  render.init_resource<ViewOverrideCache>();
  render.init_resource<OverridePipelines>();
  render.init_resource<SpecializedOverridePipelineCache>();
  render.init_resource<OverridePassCounts>();

  const auto in = [](std::string_view set) { return std::string(set); };
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("basic_render::extract_cameras", &extract_cameras).after("extract_cameras"));
  // The phases follow from the OverridePass components that the previous system inserts or
  // removes.
  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("basic_render::extract_camera_phases", &extract_camera_phases)
                       .after("basic_render::extract_cameras"));
  // init_pipeline reads the OverrideDepthPipeline resource that init_depth_pipeline inserts.
  sub->schedule(render::RenderStartup)
      .add_systems(app::system("basic_render::init_pipeline", &init_pipeline).after("basic_render::init_depth_pipeline"));
  app::Schedule& frame = sub->schedule(render::Render);
  frame.add_systems(app::system("basic_render::check_views_need_specialization", &check_views_need_specialization)
                        .in_set(in(render::RenderSet::PrepareAssets)));
  // The PBR queue empties the dirty-specialisation tracker: read it before.
  frame.add_systems(app::system("basic_render::specialize_phase", &specialize_phase)
                        .in_set(in(render::RenderSet::Queue))
                        .before("queue_material_meshes"));
  // Reads the pipeline ids that specialize_phase has just stored for this frame.
  frame.add_systems(app::system("basic_render::queue_phase", &queue_phase)
                        .in_set(in(render::RenderSet::Queue))
                        .after("basic_render::specialize_phase")
                        .before("queue_material_meshes"));
  frame.add_systems(app::system("basic_render::prepare_override_3d_depth_textures", &prepare_override_3d_depth_textures)
                        .in_set(in(render::RenderSet::PrepareResources)));
  sub->schedule(render::Core3d)
      .add_systems(app::system("basic_render::override_pass", &override_pass)
                       .after(in(render::Core3dSet::MainTransparentPass))
                       .before(in(render::Core3dSet::EarlyPostProcess)));
  // Batched cameras draw only through the override pass.
  sub->schedule(Batch3d).add_systems(
      app::system("basic_render::override_pass", &override_pass).in_set(in(render::Core3dSet::MainOpaquePass)));
}

}  // namespace basic_render
