/*
 * Keeps each view's list of controls and draws it with ImGui. Drawing looks the list up by view
 * identity, reads toggle values from the Editor resource and writes clicks and changes back there
 * as events keyed by control id.
 */
#include "velkora_editor/inspector/inspector.hpp"

#include <imgui.h>

#include <algorithm>

#include "app_framework/ecs/named_resource.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace velkora_editor::inspector {

namespace ecs = app_framework::ecs;

// Control ids stay unique: a control with a known id replaces the old one in place and keeps its
// position, while a new id goes to the end.
void ViewControls::insert(desc::UIControl control) {
  const auto same = std::ranges::find(controls_, desc::ctrl_id(control), desc::ctrl_id);
  if (same != controls_.end())
    *same = std::move(control);
  else
    controls_.push_back(std::move(control));
}

bool ViewControls::remove(std::uint64_t ctrl_id) {
  return std::erase_if(controls_, [&](const desc::UIControl& c) { return desc::ctrl_id(c) == ctrl_id; }) > 0;
}

void draw_controls(std::string_view identity, ecs::World& world) {
  const InspectorControls* registered = world.get_resource<InspectorControls>();
  if (!registered) return;
  const auto found = registered->views.find(std::string(identity));
  if (found == registered->views.end() || found->second.empty()) return;
  // A copy: the controls' owner may change them while the GUI draws.
  const std::vector<desc::UIControl> controls = found->second.controls();

  const editor::Editor& editor = ecs::named_resource<editor::Editor>(world);
  for (const desc::UIControl& control : controls) {
    // Scopes ImGui's ids by control id, so two controls with the same label do not clash.
    ImGui::PushID(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(desc::ctrl_id(control))));
    if (const auto* button = std::get_if<desc::Button>(&control)) {
      if (ImGui::Button(button->label.c_str()))
        (*world.get_resource_mut<editor::Editor>())->inspector_events.clicked.insert(button->ctrl_id);
    } else {
      const auto& toggle = std::get<desc::Toggle>(control);
      // A stored value wins over default_value. The default is not stored until the user flips the
      // toggle, so until then a changed default shows at once.
      const auto stored = editor.inspector_state.values.find(toggle.ctrl_id);
      bool value = stored != editor.inspector_state.values.end() ? stored->second : toggle.default_value;
      if (ImGui::Checkbox(toggle.label.c_str(), &value)) {
        editor::Editor& used = **world.get_resource_mut<editor::Editor>();
        used.inspector_state.values[toggle.ctrl_id] = value;
        used.inspector_events.changed[toggle.ctrl_id] = value;
      }
    }
    ImGui::PopID();
  }
}

}  // namespace velkora_editor::inspector
