#pragma once

// The "Actuator" panel: the control input of every actuator of every world, editable;
// an edit reaches its world from the next step.

#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::actuator {

struct Actuator final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::actuator";
  static constexpr const char* default_title = "Actuator";

  void on_register(app_framework::app::App& app) const override;
  /// One block of rows per world, in world order, each editing only its own world.
  /// Nothing without a model or a world.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::actuator
