#pragma once

// The sections of the scenes panel, top to bottom; each takes what it edits from the
// world and skips itself silently when that is missing.

#include <imgui.h>

#include "app_framework/ecs/world.hpp"
#include "render_toolkit/visual/visual_config.hpp"

namespace tarvenapp::ui::scenes {

/// The ambient colour, the environment-map intensity and the head light: in the simple
/// environment's terms while it is enabled, else in the global ambient light's.
void draw_lighting(app_framework::ecs::World& world);

/// "Start View" (while a start view is set) and "End View", each stored as a pair that
/// fades over one unit in every frame it is drawn; whether a slider reported a change.
bool draw_view_distances(render_toolkit::visual::VisualConfig& config);

/// Every visibility range takes `config`'s margins (after a view-distance edit).
void apply_visibility_ranges(app_framework::ecs::World& world, const render_toolkit::visual::VisualConfig& config);

/// "Geometry Groups" and the toggles "Group 0" … "Group 3" over the group mask; a click
/// stores the new mask and rewrites every camera's layers once.
void draw_geometry_groups(app_framework::ecs::World& world, render_toolkit::visual::VisualConfig& config);

/// The ambient-occlusion and global-illumination settings; an edit is copied to every
/// camera's component of that effect.
void draw_screen_space_effects(app_framework::ecs::World& world, render_toolkit::visual::VisualConfig& config);

/// "Load key" and the keyframe combo box; faults with "keyframe config system params
/// should be valid" without `KeyframeConfig`.
void draw_keyframe_row(app_framework::ecs::World& world);

/// A label on the line of the widget that follows it.
inline void row_label(const char* label) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::SameLine();
}

/// A float slider over [min, max] without a caption; values stay inside the range.
inline bool range_slider(const char* id, float& value, float min, float max) {
  return ImGui::SliderFloat(id, &value, min, max, "%.3f", ImGuiSliderFlags_AlwaysClamp);
}

}  // namespace tarvenapp::ui::scenes
