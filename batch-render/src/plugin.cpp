/*
 * Wires the batch renderer into the two worlds of an app. In the main world, Update records newly
 * marked entities and rebuilds the batch, and PostUpdate refreshes its transforms once they have
 * been propagated. The render sub-app picks up the outputs during extraction, prepares bind
 * groups, and converts the drawn images after the cameras have run. BatchRenderPlugin adds
 * LinearComputePlugin itself, and both leave out their render systems when there is no render
 * device.
 */
#include "app_framework/app/conditions.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "basic_render/overrides.hpp"
#include "batch_render/plugin.hpp"
#include "batch_systems.hpp"

namespace batch_render {

using namespace app_framework;

void LinearComputePlugin::build(app::App& app) {
  // A CpuReadBack that the application inserted before this plugin is kept; the default one only
  // fills the gap.
  if (!app.world().contains_resource<CpuReadBack>()) app.world().insert_resource(CpuReadBack{});
  app.add_plugins(render::ExtractResourcePlugin<CpuReadBack>{});
  app.add_plugins(render::ExtractResourcePlugin<ComputeReadbackBuffers>{});
  app::SubApp& sub = render::render_app(app);
  // Without a device there is nothing to build pipelines or bind groups with, so just the two
  // extraction plugins above stay registered.
  if (!render::find_render_device(sub.world())) return;
  sub.schedule(render::ExtractSchedule)
      .add_systems(app::system("batch_render::extract_batch_render_outputs", &extract_batch_render_outputs));
  // The first buffers go to the main world once; later rebuilds replace only the render world's.
  sub.schedule(render::ExtractSchedule)
      .add_systems(app::system("batch_render::export_buffer_to_main_world", &export_buffer_to_main_world)
                       .run_if(app::condition("first_storage_buffers", [](std::optional<app::Res<ComputeStorageBuffer>> made,
                                                                           app::Local<bool> done) {
                         // While no ComputeStorageBuffer exists the flag stays false, so the wait
                         // goes on from frame to frame. The first frame that finds one sets the
                         // flag, and later frames stop here.
                         if (!made || *done) return false;
                         *done = true;
                         return true;
                       })));
  sub.schedule(render::RenderStartup)
      .add_systems(app::system("batch_render::init_linearization_pipeline", &init_linearization_pipeline));
  app::Schedule& frame = sub.schedule(render::Render);
  const std::string bind_groups(render::RenderSet::PrepareBindGroups);
  frame.add_systems(app::system("batch_render::prepare_io_bind_group", &prepare_io_bind_group).in_set(bind_groups));
  frame.add_systems(app::system("batch_render::prepare_read_back_io_bind_group", &prepare_read_back_io_bind_group)
                        .in_set(bind_groups));
  frame.add_systems(app::system("batch_render::prepare_para_bind_group", &prepare_para_bind_group).in_set(bind_groups));
  // drive_cameras has to come first: the compute pass reads the images that the cameras draw, and
  // would otherwise convert the picture of an earlier frame.
  frame.add_systems(app::system("batch_render::linearization_compute", &linearization_compute)
                        .in_set(std::string(render::RenderSet::Render))
                        .in_set("LinearizationLabel")
                        .after("drive_cameras"));
}

void BatchRenderPlugin::build(app::App& app) {
  app.add_plugins(LinearComputePlugin{});
  app.add_plugins(basic_render::OverrideCorePlugin{});
  ecs::World& main = app.world();
  ecs::add_observer<ShutDownBatchRenderEvent>(main, &shut_down_batch_render);
  ecs::add_observer<RemoveOneWorldEvent>(main, &remove_one_world);
  ecs::add_observer<CaptureImagesEvent>(main, &export_images);
  // build_batch_world and sync_transforms fetch these by reference, with no check for a missing
  // resource, so they have to exist before the first update.
  main.init_resource<BatchedWorld>();
  main.init_resource<BatchWorldInfo>();
  main.init_resource<BatchRenderOutputs>();
  main.init_resource<BatchRenderSetting>();
  app::SubApp& sub = render::render_app(app);
  if (render::find_render_device(sub.world())) {
    sub.schedule(render::ExtractSchedule)
        .add_systems(app::system("batch_render::extract_depth_captures", &extract_depth_captures));
    // Before the views' own extraction, which then leaves a held view as an inactive one.
    sub.schedule(render::ExtractSchedule)
        .add_systems(app::system("batch_render::hold_settled_batch_views", &hold_settled_batch_views)
                         .after("extract_cameras")
                         .before("extract_cameras_3d"));
    sub.schedule(render::Render)
        .add_systems(app::system("batch_render::capture_depth_images", &capture_depth_images)
                         .in_set(std::string(render::RenderSet::Render))
                         .after("drive_cameras"));
  }
  // After the propagation: the batch draws the poses of this frame, those of the
  // frame's synced links included.
  app.schedule(app::PostUpdate)
      .add_systems(app::system("batch_render::sync_transforms", &sync_transforms).after("TransformPropagate"));
  // Chained so that entities marked before an update are recorded and batched within that same
  // update; in the other order the batch would lag a frame behind.
  app.schedule(app::Update)
      .add_systems(app::chain(app::system("batch_render::on_batch_entity_added", &on_batch_entity_added),
                              app::system("batch_render::build_batch_world", &build_batch_world)));
}

}  // namespace batch_render
