/*
 * Connects the viewer to the application shell. `configure_engine_app` registers the overlay and
 * its systems, `setup` parks the model there, and a later `Update` run queues its spawn. Once a
 * scene has spawned, the overlay is hidden and the sync data is moved into the simulator. The
 * model and the sync data are each handed on once, leaving their members empty.
 */
#include "tarven_viewer/viewer/viewer_app.hpp"

#include "app_framework/app/function_system.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_viewer/viewer/loading_overlay.hpp"
#include "tarven_viewer/viewer/setup_viewer.hpp"
#include "tarven_viewer/viewer/toolbar_buttons.hpp"
#include "tarven_viewer/viewer/transform_sync.hpp"
#include "velkora_editor/toolbar/playback.hpp"

namespace tarven_viewer::viewer {

namespace af = app_framework;

void ViewerApp::configure_engine_app(af::app::App& app) {
  // An overlay resource already in the world keeps its state. `setup` fetches the resource without
  // checking for it, so this has to run first.
  if (!app.world().contains_resource<ViewerLoadingOverlay>()) app.insert_resource(ViewerLoadingOverlay{});
  app.add_message<af::window::RequestRedraw>();
  app.add_systems(af::app::Update,
                  af::app::system("tarven_viewer::viewer::queue_pending_initial_scene", &queue_pending_initial_scene));
  // After the editor's windows, so that the overlay is in front of them from the first frame.
  app.add_systems(af::gui::GuiPrimaryContextPass,
                  af::app::system("tarven_viewer::viewer::draw_loading_overlay", &draw_loading_overlay)
                      .after("main_gui"));
  velkora_editor::toolbar::register_editor_toolbar_item<ViewerToolbarButtons>(app);
}

void ViewerApp::setup(af::ecs::World& world) {
  af::app::make_system("tarven_viewer::viewer::setup_viewer", &setup_viewer)->run(world);
  if (!model) return;
  auto& overlay = world.resource<ViewerLoadingOverlay>();
  overlay.pending_model = std::move(*model);
  // The moved-from optional would still count as holding a model.
  model.reset();
  // Set together with the model, so that the first run of `queue_pending_initial_scene` only
  // clears the flag and a later one takes the model.
  overlay.skip_frame = true;
  overlay.overlay_shown = true;
}

void ViewerApp::on_scene_spawned(tarvenapp::app::SceneSpawnedContext context) {
  if (auto overlay = context.world.get_resource_mut<ViewerLoadingOverlay>()) (*overlay)->overlay_shown = false;
  // The frame without the overlay, at once even in a reactive window.
  if (auto redraw = context.world.get_resource_mut<af::ecs::Messages<af::window::RequestRedraw>>())
    (*redraw)->write({});
  // Emptied before anything is applied, so scenes spawned later keep their own state, and a failed
  // transfer is not tried again.
  std::optional<sync_data::ManagedViewerSyncData> data = std::exchange(sync_data, std::nullopt);
  if (!data) return;
  TARVEN_LOG_INFO(kTarget, "Syncing managed data to scene using WorldData flow");
  // Sync data without world states leaves the simulator untouched and still ends in the success
  // message.
  if (data->world_states) {
    TARVEN_LOG_DEBUG(kTarget, "Applying {} WorldData instances", data->world_states->size());
    if (auto applied = transform_sync::apply_world_data(std::move(*data->world_states), context.sim); !applied) {
      TARVEN_LOG_ERROR(kTarget, "Failed to sync managed data: {}", applied.error().message());
      return;
    }
  }
  TARVEN_LOG_INFO(kTarget, "Successfully synced managed data using UI flow");
}

void ViewerApp::on_panic(af::ecs::World& world, const std::string&) {
  af::ecs::CommandQueue queue;
  if (auto control = velkora_editor::toolbar::EditorAppCtrlParams::for_world(world, queue)) control->stop_play();
  // Runs what stopping playback put into the local queue; the queue is not applied anywhere else,
  // so those commands would otherwise be lost.
  queue.apply(world);
}

}  // namespace tarven_viewer::viewer
