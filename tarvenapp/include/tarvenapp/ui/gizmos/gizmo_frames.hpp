#pragma once

// Groups of gizmo settings drawn as rows, shared by the gizmos panel and the render
// service's compact gizmo panel. A toggle row is a label (with its hint as tooltip), then
// a switch; colour buttons open a picker and have no inputs beside them. The four
// settings frames take the change-tracked handle of `GizmosSettings` and mark it changed.

#include <array>
#include <cstddef>
#include <optional>

#include "app_framework/ecs/mut.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/gizmos/config.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"

namespace tarvenapp::ui::gizmos {

using SettingsHandle = app_framework::ecs::Mut<tarvenapp::gizmos::GizmosSettings>;

/// "Camera Frustums" with its colour; while on, "Frustum Scale" (0.1 … 5).
void camera_frustum_frame(SettingsHandle& settings);
/// "Dynamic Collider" and "Static Collider" with their colours; while either is on,
/// "ConvexHull".
void collider_frame(SettingsHandle& settings);
/// "Joint" with its colour, and "Joint Size" (0.001 … 2).
void joint_frame(SettingsHandle& settings);
/// "Site".
void site_frame(SettingsHandle& settings);
/// "Line Width" (0 … 5) and "Line Type" of the default gizmo group; the configuration
/// store is marked changed only by an edit. Faults with "Resource does not exist: {}"
/// without the store.
void line_frame(app_framework::ecs::World& world);

/// The entries of "Line Type", in order: "Solid", "Dotted", and "Dashed" with gap scale
/// 5.0 and line scale 3.0.
struct LineStyleEntry {
  const char* name;
  app_framework::gizmos::GizmoLineStyle style;
};
extern const std::array<LineStyleEntry, 3> line_style_entries;

/// The entry equal to `style`, none when no entry is.
std::optional<std::size_t> chosen_line_style_entry(const app_framework::gizmos::GizmoLineStyle& style);

}  // namespace tarvenapp::ui::gizmos
