#include <array>

#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "sections.hpp"

namespace tarvenapp::ui::scenes {

namespace {

constexpr std::array group_labels{"Group 0", "Group 1", "Group 2", "Group 3"};
/// Render layers per world: one per geometry group, eight to a block.
constexpr std::size_t layer_stride = 8;

/// A button that shows `on` highlighted and flips it when clicked; whether it did.
bool toggle_button(const char* label, bool& on) {
  if (!ImGui::Selectable(label, on, ImGuiSelectableFlags_None, ImGui::CalcTextSize(label))) return false;
  on = !on;
  return true;
}

}  // namespace

void draw_geometry_groups(app_framework::ecs::World& world, render_toolkit::visual::VisualConfig& config) {
  ImGui::TextUnformatted("Geometry Groups");
  bool changed = false;
  std::uint32_t mask = 0;
  for (std::uint32_t group = 0; group < group_labels.size(); ++group) {
    // Two toggles to a row.
    if (group % 2 == 1) ImGui::SameLine();
    bool on = (config.group_mask >> group) & 1u;
    changed |= toggle_button(group_labels[group], on);
    if (on) mask |= 1u << group;
  }
  if (!changed) return;
  config.group_mask = mask;
  render_toolkit::render_layers_utils::update_cameras_render_layers(world, mask, layer_stride);
}

}  // namespace tarvenapp::ui::scenes
