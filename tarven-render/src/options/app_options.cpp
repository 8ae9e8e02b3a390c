/*
 * Shows or hides the Scenes and Gizmos views together, as left_panel_vis says, picking them by
 * exact title. Nothing happens when the world has no ViewerCommands.
 */
#include "tarven_render/options/app_options.hpp"

#include "velkora_editor/editor/viewer_commands.hpp"

namespace tarven_render::options {

void AppOptions::apply_sync(app_framework::ecs::World& world) const {
  auto commands = world.get_resource_mut<velkora_editor::editor::ViewerCommands>();
  if (!commands) return;
  for (const char* title : {"Scenes", "Gizmos"}) {
    auto selection = velkora_editor::workspace::ViewTitleSelection::exact(title);
    if (left_panel_vis) {
      (*commands)->reveal_views(std::move(selection));
    } else {
      (*commands)->hide_views(std::move(selection));
    }
  }
}

}  // namespace tarven_render::options
