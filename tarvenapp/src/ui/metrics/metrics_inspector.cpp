/*
 * Shows the constraint reports of the first simulation instance as text. metrics_text gathers
 * every string from the reports, and the draw only prints them, so the wording can be produced
 * without ImGui. The solve report is required, while the build report only adds the rows inside
 * the two sections.
 */
#include "tarvenapp/ui/metrics/metrics_inspector.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <map>

#include "tarvensim/tarvensim.hpp"
#include "tarvensim_core/pipeline/constraints/report/build_constraint_report.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::metrics {

namespace {

using tarvensim_core::pipeline::constraints::BuildConstraintReport;
using tarvensim_core::pipeline::constraints::SolveConstraintsReport;

// "Equality" with a count of 12 and one entry {"weld", 6} gives the header "Equality(12)" and the
// row "weld = 6". Rows follow the map's key order. The count is taken as given and not compared
// with the rows' sum, and a null `rows` leaves just the header.
MetricsSection section(const char* kind, std::uint64_t count, const std::map<std::string, std::uint64_t>* rows) {
  MetricsSection out{fmt::format("{}({})", kind, count), {}};
  if (rows != nullptr)
    for (const auto& [plugin, n] : *rows) out.rows.push_back(fmt::format("{} = {}", plugin, n));
  return out;
}

void draw_section(const MetricsSection& section) {
  if (!ImGui::CollapsingHeader(section.header.c_str())) return;
  for (const std::string& row : section.rows) ImGui::TextUnformatted(row.c_str());
}

}  // namespace

// Empty when the instance has no solve report.
std::optional<MetricsText> metrics_text(const tarvensim_core::data::InstanceState& world) {
  const auto* solve = world.try_get<SolveConstraintsReport>();
  if (solve == nullptr) return std::nullopt;
  // May be null, in which case both sections keep their totals from the solve report but list no
  // rows.
  const auto* build = world.try_get<BuildConstraintReport>();
  const auto& report = solve->report;
  return MetricsText{fmt::format("Num Constraint Islands {}", report.num_islands),
                     fmt::format("Max Island Constraints: {}", report.max_rows),
                     section("Equality", report.total_equality, build ? &build->equality_rows : nullptr),
                     section("Unilateral", report.total_unilateral, build ? &build->unilateral_rows : nullptr)};
}

void MetricsInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<MetricsInspector>(app, default_title, false);
}

void MetricsInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  const auto& sim = ctx.world.resource<tarvensim::TarvenSim>();
  if (sim.instances.instances.empty()) return;
  const std::optional<MetricsText> text = metrics_text(sim.instances.instances.front().state);
  // The text is tested first, so without a report not even the header is drawn.
  if (!text || !ImGui::CollapsingHeader("ImplicitConstraints")) return;
  ImGui::TextUnformatted(text->islands.c_str());
  ImGui::TextUnformatted(text->max_island.c_str());
  // Every early return lies above this line, which keeps Indent and Unindent paired.
  ImGui::Indent();
  draw_section(text->equality);
  draw_section(text->unilateral);
  ImGui::Unindent();
}

}  // namespace tarvenapp::ui::metrics
