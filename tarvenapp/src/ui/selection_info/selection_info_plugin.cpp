/*
 * Sets up the selection panel: its view, the resources it reads, the pick messages and the system
 * that turns those messages into selection entries. Asset names take another route: an observer
 * receives them in an event and queues a command that stores them in AssetsInfoMap, where the
 * panel looks them up.
 */
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"

#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "tarvenapp/ui/selection_info/assets_info_map.hpp"
#include "tarvenapp/ui/selection_info/selection_inspector.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"
#include "tarvenapp/ui/selection_info/sync_pick_selection_to_state.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace tarvenapp::ui::selection_info {

namespace af = app_framework;

void on_render_assets_loaded(const af::ecs::Trigger<AssetsHandleKeyEvent>& trigger, af::ecs::Commands& commands) {
  // A named string rather than a literal: GCC 12 warns falsely about the literal's copy
  // into the queue (array-bounds).
  static const std::string name = "tarvenapp::ui::selection_info::on_render_assets_loaded";
  // The names are copied into the closure because the command runs later, when the event behind
  // the trigger reference may be gone.
  commands.push(name,
                [names = trigger.event](af::ecs::World& world) -> af::ecs::CommandResult {
                  auto map = world.get_resource_mut<AssetsInfoMap>();
                  // Without the map the command reports a missing resource and stores nothing.
                  if (!map) return std::unexpected(af::app::kMissingResource);
                  (*map)->materials = names.materials;
                  (*map)->meshes = names.meshes;
                  return {};
                });
}

void SelectionInfoPlugin::build(af::app::App& app) {
  velkora_editor::view::register_view<SelectionInspector>(app);
  // The panel reads both resources by reference or copy without a presence check of its own, so
  // they are set up along with the view.
  app.init_resource<AssetsInfoMap>();
  app.init_resource<SelectionState>();
  // The sync system has a reader for both message types.
  app.add_message<af::picking::Pointer<render_toolkit::scene_selection::Select>>();
  app.add_message<af::picking::Pointer<render_toolkit::scene_selection::Deselect>>();
  af::ecs::add_observer<AssetsHandleKeyEvent>(app.world(), &on_render_assets_loaded);
  app.add_systems(af::app::Update, af::app::system("tarvenapp::ui::selection_info::sync_pick_selection_to_state",
                                                   &sync_pick_selection_to_state));
}

}  // namespace tarvenapp::ui::selection_info
