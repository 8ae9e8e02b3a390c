#pragma once

// The "Metrics" panel: the constraint-island metrics of the first world's last step,
// there while the model's constraint reports are switched on.

#include <optional>
#include <string>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::metrics {

/// One header with its rows.
struct MetricsSection {
  /// "Equality({})" or "Unilateral({})" with the world's row count; also the
  /// header's identity, so its open state is kept per count.
  std::string header;
  /// "{plug-in} = {rows}" in the build report's order; none without that report.
  std::vector<std::string> rows;
  bool operator==(const MetricsSection&) const = default;
};

struct MetricsText {
  /// "Num Constraint Islands {}".
  std::string islands;
  /// "Max Island Constraints: {}".
  std::string max_island;
  MetricsSection equality;
  MetricsSection unilateral;
  bool operator==(const MetricsText&) const = default;
};

/// The texts of `world`'s constraint reports; none without its solve report.
std::optional<MetricsText> metrics_text(const tarvensim_core::data::InstanceState& world);

struct MetricsInspector final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::metrics";
  static constexpr const char* default_title = "Metrics";

  void on_register(app_framework::app::App& app) const override;
  /// Under the header "ImplicitConstraints" (closed at first): the island lines and
  /// the equality and unilateral headers with their rows. Nothing without a world or
  /// without its solve report.
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::metrics
