/*
 * Registers the drop message, the explorer resource and the three systems, all in `Update`. Both
 * readers of `DropResolvedEvent` are ordered after the handler that writes it, so they can react
 * in the same update as the drop; between the two readers no order is set.
 */
#include "tarvenapp/drag_drop/native/native_drag_drop_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "drop_systems.hpp"

namespace tarvenapp::drag_drop::native {

namespace af = app_framework;

namespace {
// Shared because `.after` refers to the handler by this name: the registration and both orderings
// must use the same string.
constexpr const char* kHandleNativeDrop = "tarvenapp::drag_drop::native::handle_native_drop";
}  // namespace

void NativeDragDropPlugin::build(af::app::App& app) {
  app.add_message<DropResolvedEvent>();
  // A dropped folder needs an explorer to show it in, editor panel or not.
  app.init_resource<velkora_editor::panels::FileExplorer>();
  app.add_systems(af::app::Update, af::app::system(kHandleNativeDrop, &handle_native_drop));
  app.add_systems(af::app::Update,
                  af::app::system("tarvenapp::drag_drop::native::update_file_explorer", &update_file_explorer)
                      .after(kHandleNativeDrop));
  app.add_systems(af::app::Update,
                  af::app::system("tarvenapp::drag_drop::native::log_drop_resolved_event", &log_drop_resolved_event)
                      .after(kHandleNativeDrop));
}

}  // namespace tarvenapp::drag_drop::native
