#pragma once

// The "Simulation Flags" panel: switches of the model's forces and constraints, its
// gravity, constraint solver and broad phase, edited in the compiled model that every
// world steps with, from each world's next step on.

#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::flags {

/// The gravity sliders' range, per component.
inline constexpr float gravity_slider_min = -20.0f;
inline constexpr float gravity_slider_max = 20.0f;
/// The relaxation factors the PSOR solver accepts.
inline constexpr float relaxation_min = 0.0f;
inline constexpr float relaxation_max = 2.0f;

/// Where the panel's switches and combo boxes start: after its widest label and the
/// item spacing, in the current ImGui context's font and style.
float flags_value_column();

struct FlagsInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::simulation_flags";
  static constexpr const char* default_title = "Simulation Flags";

  void on_register(app_framework::app::App& app) const override;
  /// One line each: "Gravity" (switch), the "Gravity" header (X, Y, Z sliders),
  /// "Constraints", "Contacts", "FrictionLoss", "Limit" (switches over the disable
  /// flags, on while the feature acts), "Equality", "Actuators" (switches over the
  /// modules' enabled flags), "Solver Type" (combo), "Relaxation" (slider, PSOR only),
  /// "Broad Phase Type" (combo; a new choice installs a new algorithm once). Takes the
  /// simulator for writing; nothing more without a model.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::flags
