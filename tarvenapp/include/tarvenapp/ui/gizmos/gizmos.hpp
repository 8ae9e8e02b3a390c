#pragma once

// The "Gizmos" panel: switches, colours and sizes of the physics debug drawings, then the
// five gizmo frames.

#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::gizmos {

struct Gizmos final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::gizmos";
  static constexpr const char* default_title = "Gizmos";

  void on_register(app_framework::app::App& app) const override;
  /// The overlay rows, then `camera_frustum_frame`, `collider_frame`, `joint_frame`,
  /// `site_frame` and `line_frame`. Takes `GizmosSettings` for writing, so the resource
  /// counts as changed in every frame drawn; faults with "Resource does not exist: {}"
  /// naming it when it is absent.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::gizmos
