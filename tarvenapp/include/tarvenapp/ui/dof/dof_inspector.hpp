#pragma once

// The "Dof" panel: the first world's raw position and velocity vectors.

#include <span>
#include <string>

#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::dof {

/// Each value with two decimals, joined by ", "; empty for no values.
std::string dof_values_text(std::span<const float> values);

struct DofInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::dof";
  static constexpr const char* default_title = "Dof";

  void on_register(app_framework::app::App& app) const override;
  /// "pos:", the positions, "vel:", the velocities, one label each. Nothing without a
  /// world; "Data not found: …" for a first world without DOF positions.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::dof
