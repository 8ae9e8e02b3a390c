/*
 * Wires the render overrides and, when export is enabled, the path that copies batch outputs into
 * export buffers and reports back. The build step adds plug-ins and observers; the finish step
 * opens the channel, gives its receiver to the main world and its sender to the render world, and
 * schedules the systems on both sides. A sync request is thus made in the main world, copied and
 * reported in the render world, and delivered in a later main frame.
 */
#include "render_toolkit/render_utils/plugin.hpp"

#include <utility>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "basic_render/overrides.hpp"
#include "batch_render/plugin.hpp"
#include "gpu_ext/extension.hpp"
#include "render_toolkit/render_utils/export.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace render_toolkit::render_utils {

using namespace app_framework;

void RenderUtilsPlugin::build(app::App& app) {
  // One or the other is added here, never both.
  if (enable_batch_render) app.add_plugins(batch_render::BatchRenderPlugin{});
  else app.add_plugins(basic_render::OverrideCorePlugin{});
  app.world().init_resource<CameraRenderModeStatus>();
  app.add_systems(app::Update, app::system("render_toolkit::render_utils::configure_system_camera", &configure_system_camera));
  ecs::add_observer<scene::RenderWorldEvent>(app.world(), &render_world_reset);
  // Everything below serves export alone; the camera mode handling above is there either way.
  if (!enable_export) return;
  app.add_plugins(gpu_ext::BufferExportPlugin{});
  ecs::add_observer<batch_render::BatchWorldEvent>(app.world(), &observe_batch_world_build);
  // Plug-ins cannot be added in finish: the request's extraction goes in here.
  if (app.find_sub_app(render::RenderApp)) app.add_plugins(render::ExtractResourcePlugin<SyncRequest>{});
}

void RenderUtilsPlugin::finish(app::App& app) {
  if (!enable_export) return;
  auto [sender, receiver] = tarven_utils::channel::unbounded<SyncItems>();
  app.world().init_resource<SyncRequest>();
  // The reset runs in First and the delivery in PreUpdate, so entities notified in one frame live
  // until the start of the next. Were the order reversed, they would be despawned in the frame of
  // their notification.
  app.add_systems(app::First, app::system("render_toolkit::render_utils::reset_sync_request", &reset_sync_request));
  app.add_systems(app::PreUpdate, app::system("render_toolkit::render_utils::main_world_sync_from_render_world",
                                              &main_world_sync_from_render_world));
  app.world().insert_resource(MainWorldSync{std::move(receiver)});
  const bool windowed = app.is_plugin_added<window::WindowPlugin>();
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  // Without a render world nothing is ever sent; the main world's systems stay idle.
  if (!sub) return;
  sub->world().insert_resource(RenderWorldSync{std::move(sender)});
  app::Schedule& frame = sub->schedule(render::Render);
  frame.add_systems(app::system("render_toolkit::render_utils::copy_to_export", &copy_to_export)
                        .in_set(std::string(render::RenderSet::Render))
                        .after("LinearizationLabel"));
  // The report rides on the frame's submission; headless, the wait right after it
  // delivers the report before the next main-world frame.
  frame.add_systems(
      app::system("render_toolkit::render_utils::render_world_sync_to_main_world", &render_world_sync_to_main_world)
          .in_set(std::string(render::RenderSet::Cleanup))
          .before("submit_frame"));
  // With a window nothing blocks here, and a report arrives whenever the GPU is done.
  if (!windowed)
    frame.add_systems(app::system("render_toolkit::render_utils::manual_poll", &manual_poll)
                          .in_set(std::string(render::RenderSet::Cleanup))
                          .after("submit_frame")
                          .after("render_toolkit::render_utils::render_world_sync_to_main_world"));
}

}  // namespace render_toolkit::render_utils
