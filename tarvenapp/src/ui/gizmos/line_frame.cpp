/*
 * Draws the line width and line type rows for the default gizmo group. The values are edited on a
 * copy of the stored configuration and written back once, after both rows, if either changed. One
 * table of styles supplies both the combo's rows and the lookup that marks the current one.
 */
#include "rows.hpp"
#include "tarvenapp/ui/gizmos/gizmo_frames.hpp"

namespace tarvenapp::ui::gizmos {

namespace {

using app_framework::gizmos::DefaultGizmoConfigGroup;
using app_framework::gizmos::GizmoConfig;
using app_framework::gizmos::GizmoConfigStore;

}  // namespace

// The order here is the order in the combo, and positions in this array are what the lookup
// returns.
const std::array<LineStyleEntry, 3> line_style_entries{{{"Solid", app_framework::gizmos::SolidLine{}},
                                                        {"Dotted", app_framework::gizmos::DottedLine{}},
                                                        {"Dashed", app_framework::gizmos::DashedLine{5.0f, 3.0f}}}};

// Returns the first entry equal to `style`, or nothing when none is. An empty optional compares
// unequal to every index, so the combo then marks no row as selected.
std::optional<std::size_t> chosen_line_style_entry(const app_framework::gizmos::GizmoLineStyle& style) {
  for (std::size_t i = 0; i < line_style_entries.size(); ++i)
    if (line_style_entries[i].style == style) return i;
  return std::nullopt;
}

void line_frame(app_framework::ecs::World& world) {
  const GizmoConfigStore* store = world.get_resource<GizmoConfigStore>();
  if (store == nullptr) missing_resource<GizmoConfigStore>();
  // Edited on a copy, so that drawing alone leaves the store unchanged.
  GizmoConfig config = store->config<DefaultGizmoConfigGroup>();
  bool changed = false;
  row_label("Line Width");
  changed |= ImGui::SliderFloat("##line_width", &config.line_width, 0.0f, 5.0f);
  row_label("Line Type");
  if (ImGui::BeginCombo("##line_type", debug_text(config.line_style).c_str())) {
    const std::optional<std::size_t> chosen = chosen_line_style_entry(config.line_style);
    for (std::size_t i = 0; i < line_style_entries.size(); ++i) {
      const LineStyleEntry& entry = line_style_entries[i];
      // Selectable comes first in the condition so that each row is drawn. It also reports a click
      // on the row already in use, and the second test keeps that from counting as a change.
      if (ImGui::Selectable(entry.name, chosen == i) && config.line_style != entry.style) {
        config.line_style = entry.style;
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  // Mutable access to the store is requested only here, once an edit has been made.
  if (changed) (*world.get_resource_mut<GizmoConfigStore>())->config<DefaultGizmoConfigGroup>() = config;
}

}  // namespace tarvenapp::ui::gizmos
