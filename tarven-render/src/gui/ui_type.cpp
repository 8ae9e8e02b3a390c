/*
 * Converts a client control into the inspector's own form with its id attached. What isn't a
 * button must be a toggle, or std::get throws.
 */
#include "tarven_render/gui/ui_type.hpp"

#include <utility>

namespace tarven_render::gui {

namespace desc = velkora_editor::inspector::desc;

desc::UIControl with_id(UIType type, std::uint64_t ctrl_id) {
  if (auto* button = std::get_if<ButtonType>(&type)) return desc::Button{std::move(button->label), ctrl_id};
  auto& toggle = std::get<ToggleType>(type);
  return desc::Toggle{std::move(toggle.label), toggle.default_value, ctrl_id};
}

}  // namespace tarven_render::gui
