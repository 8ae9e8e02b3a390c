#pragma once

// The selection panel's plug-in: the view, the list it shows, the asset names it uses
// and the following of viewport picking.

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/ui/selection_info/assets_handle_key_event.hpp"

namespace tarvenapp::ui::selection_info {

/// In order: the view "tarven::selection" (SelectionInspector); AssetsInfoMap and
/// SelectionState unless present; the picking messages Select and Deselect; the
/// observer on_render_assets_loaded; sync_pick_selection_to_state in Update.
class SelectionInfoPlugin final : public app_framework::app::Plugin {
 public:
  void build(app_framework::app::App& app) override;
};

/// Replaces both tables of AssetsInfoMap by copies of the event's.
void on_render_assets_loaded(const app_framework::ecs::Trigger<AssetsHandleKeyEvent>& trigger,
                             app_framework::ecs::Commands& commands);

}  // namespace tarvenapp::ui::selection_info

TARVEN_TYPE_NAME(tarvenapp::ui::selection_info::SelectionInfoPlugin,
                 "tarvenapp::ui::selection_info::SelectionInfoPlugin");
