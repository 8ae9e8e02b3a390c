#pragma once

// The "Joint" panel: a bar per hinge and slide joint of the first world, which sets the
// joint's position while the simulation is stopped or paused.

#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::joint {

/// Bars edit while the editor is stopped (not playing), or playing but paused.
bool joint_bars_editable(const velkora_editor::editor::Editor& editor);

struct Joint final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::joint";
  static constexpr const char* default_title = "Joint";

  void on_register(app_framework::app::App& app) const override;
  /// One row per named joint that is not a ball joint, unnamed ones "Joint {k}" with k
  /// counting the rows; one `JointValuesChanged` after the rows when any bar changed.
  /// Nothing without a model or a world; faults naming the missing `Editor` or
  /// simulator, and "Data not found: …" for a first world without DOF positions.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::joint
