#include "tarven_render/service/render_delegate.hpp"

#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "batch_render/plugin.hpp"
#include "service_frame.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/asset/render_asset_plugin.hpp"
#include "tarven_render/camera/system_camera_pose.hpp"
#include "tarven_render/capture/process_capture.hpp"
#include "tarven_render/gizmos/draw_gizmos.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/gui/render_gui_plugin.hpp"
#include "tarven_render/load_model/models_on_loading.hpp"
#include "tarven_render/load_model/on_scene_spawned.hpp"
#include "tarven_render/service/deferred_commands.hpp"
#include "tarven_render/service/setup_profiler.hpp"
#include "tarven_render/widget/render_widget_plugin.hpp"

namespace tarven_render::service {

namespace af = app_framework;

namespace {

void add_diagnostics(af::app::App& app) {
  // The frame-time history of 120 frames, smoothed with α = 2/121, is the diagnostics'
  // default. The shell's own group may have added either already (a second add faults).
  af::app::add_plugin_if_not(app, af::app::FrameTimeDiagnosticsPlugin{});
  // GPU time spans need the render world's device; a CPU-only render world has none.
  af::app::SubApp* render = app.find_sub_app(af::render::RenderApp);
  if (render && af::render::find_render_device(render->world()))
    af::app::add_plugin_if_not(app, af::render::RenderDiagnosticsPlugin{});
}

}  // namespace

void RenderDelegate::configure_engine_app(af::app::App& app) {
  if (render_diagnostics_) add_diagnostics(app);
  app.add_plugins(asset::RenderAssetPlugin{});
  app.add_plugins(widget::RenderWidgetPlugin{});
  app.init_resource<load_model::ModelsOnLoading>();
  app.init_resource<capture::CaptureReqMap>();
  app.init_resource<gizmos::GizmosCommands>();
  add_deferred_commands(app);
  send_batch_build_failures(app.world(), channels_.init);
  // Headless, nobody sees a picture but through a request: the batch redraws for those.
  if (headless_) app.world().insert_resource(batch_render::BatchRedrawDemand{});
  else app.add_plugins(gui::RenderGuiPlugin{});
}

void RenderDelegate::setup(af::ecs::World& world) {
  if (!headless_) setup_profiler(world);
}

void RenderDelegate::on_scene_spawned(tarvenapp::app::SceneSpawnedContext context) {
  load_model::on_scene_spawned(std::move(context));
}

void RenderDelegate::on_update(af::ecs::World& world) {
  const bool requested = take_request(channels_.requests, world, headless_);
  // Deferred commands still to apply change the scenes this frame too.
  if (auto demand = world.get_resource_mut<batch_render::BatchRedrawDemand>())
    demand->get_mut().requested = requested || !world.resource<DeferredCommands>().queue.empty();
  camera::report_system_camera_pose(world, channels_.events);
  gizmos::draw_gizmos(world);
  send_export_buffers(world, channels_.init);
  if (!headless_) send_input_events(world, channels_.events);
  forward_metrics(world);
}

void RenderDelegate::on_panic(af::ecs::World&, const std::string& cause) {
  TARVEN_LOG_ERROR(kTarget, "Render thread panicked: {}", cause);
}

}  // namespace tarven_render::service
