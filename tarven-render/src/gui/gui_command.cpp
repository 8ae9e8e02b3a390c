/*
 * Adds or removes one control in the inspector's Scenes view, and does nothing when the world has
 * no InspectorControls.
 */
#include "tarven_render/gui/gui_command.hpp"

#include <string>

#include "tarvenapp/ui/scenes/scenes.hpp"
#include "velkora_editor/inspector/inspector.hpp"

namespace tarven_render::gui {

void GuiCommand::apply(app_framework::ecs::World& world) && {
  auto controls = world.get_resource_mut<velkora_editor::inspector::InspectorControls>();
  if (!controls) return;
  const std::string scenes = tarvenapp::ui::scenes::Scenes::identity;
  auto& views = (*controls)->views;
  if (auto* add = std::get_if<Add>(&change)) {
    // Indexing creates the view's entry for its first control, whereas removal looks it up and
    // leaves a missing entry missing.
    views[scenes].insert(std::move(add->control));
  } else if (const auto found = views.find(scenes); found != views.end()) {
    found->second.remove(std::get<Remove>(change).ctrl_id);
  }
}

}  // namespace tarven_render::gui
