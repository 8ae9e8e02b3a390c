#pragma once

// The "Statistics" panel: the sizes of the compiled model, shared by every world.

#include <array>
#include <string>

#include "tarvensim_core/model/model.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::statistics {

/// "num dof vel = {}", "num dof pos = {}", "num joints = {}", "num links = {}",
/// "num actuator = {}", "num sensors = {}". Faults with "Data not found: …" without
/// the named actuators, "Type not found: …" without the scene, the named model or the
/// named sensors.
std::array<std::string, 6> statistics_lines(const tarvensim_core::model::Model& model);

struct StatisticsInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::statistics";
  static constexpr const char* default_title = "Statistics";

  void on_register(app_framework::app::App& app) const override;
  /// statistics_lines, one label each; nothing without a model.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::statistics
