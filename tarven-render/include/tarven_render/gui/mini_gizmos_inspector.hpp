#pragma once

// The service's compact gizmo panel: the viewer's four settings frames and the line
// frame, without the physics overlay rows of the full panel.

#include "tarven_render/service/default_layout.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarven_render::gui {

struct MiniGizmosInspector final : velkora_editor::view::View {
  static constexpr const char* identity = service::kGizmosIdentity;
  static constexpr const char* default_title = "Gizmos";

  /// The Add Panel entry "Gizmos".
  void on_register(app_framework::app::App& app) const override;
  /// `camera_frustum_frame`, `collider_frame`, `joint_frame` and `site_frame` on the
  /// gizmo settings, in this order, then `line_frame`. Faults with "Resource does not
  /// exist: {}" without the settings.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarven_render::gui
