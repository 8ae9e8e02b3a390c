#pragma once

// Selection of scene entities with a pointer, on the picking facility. In PreUpdate:
//
//   PickingInput      multiselect_events        Shift held → every PointerMultiselect on
//                                               (when multiselect_should_run)
//   PickingPostHover  send_selection_events     the frame's primary presses and clicks,
//                     update_state_from_events  and an empty left click, become Select and
//                                               Deselect messages, which set the flags
//                                               (chained, when should_run)
//
// so the highlight and panels see the new state in the frame of the click. Nothing is
// sent while the primary GUI context wants the pointer; presses and clicks of such a
// frame are dropped, not replayed once the pointer leaves the GUI.

#include "app_framework/app/plugin.hpp"
#include "app_framework/app/system_param.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene_selection {

struct SceneSelectionPluginSettings {
  /// Selection runs at all.
  bool enabled = true;
  /// A left click that hits nothing clears the selection.
  bool deselect_on_empty_click = true;
  /// Holding Shift turns multi-selection on.
  bool multiselect = true;

  static bool should_run(app_framework::app::Res<SceneSelectionPluginSettings> settings) { return settings->enabled; }
  static bool multiselect_should_run(app_framework::app::Res<SceneSelectionPluginSettings> settings) {
    return settings->enabled && settings->multiselect;
  }
};

/// Adds the picking plug-in when it is not there yet: its sets order these systems and
/// it registers the pointer events they read.
class SceneSelectionPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::scene_selection

TARVEN_TYPE_NAME(render_toolkit::scene_selection::SceneSelectionPlugin,
                 "render_toolkit::scene_selection::SceneSelectionPlugin");
