/*
 * Turns a panic event into an on-screen report of the links with suspicious velocities. The
 * observer queues a command that runs `find_link_issues` and stores its result with the cause in
 * the `AnalysisReport` resource. The GUI system draws that report until the user closes the
 * window, which clears it. The list of links is fixed when the command runs, while names, ranges
 * and velocities are read from the simulator at each draw.
 */
#include "tarvenapp/analyzer/panic_analyzer_plugin.hpp"

#include <imgui.h>

#include <string>
#include <vector>

#include <fmt/core.h>

#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "link_dofs.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvenapp/analyzer/analysis_report.hpp"
#include "tarvenapp/event/panic_event.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvenapp::analyzer {

namespace {

namespace af = app_framework;
namespace apparent = tarvensim_hl::model::apparent;

/// Replaces the report, with the panic's cause, by what the simulator shows now; without
/// a model or an instance the report stays.
void obs_panic(const af::ecs::Trigger<event::PanicEvent>& trigger, af::ecs::Commands& commands) {
  // The cause is copied into the closure because the command runs later and must not depend on the
  // trigger reference.
  commands.push("tarvenapp::analyzer::obs_panic", [cause = trigger.event.cause](af::ecs::World& world) -> af::ecs::CommandResult {
    const tarvensim::TarvenSim* sim = world.get_resource<tarvensim::TarvenSim>();
    auto report = world.get_resource_mut<AnalysisReport>();
    if (!sim || !report) return std::unexpected(af::app::kMissingResource);
    auto issues = find_link_issues(*sim);
    if (!issues) return {};
    (*report)->report = std::move(*issues);
    (*report)->cause = cause;
    return {};
  });
}

const char* name_or_unnamed(const std::optional<std::string>& name) { return name ? name->c_str() : "<unnamed>"; }

// Leaves the cursor in the second column, so whatever the caller draws next becomes the row's
// value.
void row(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted(label);
  ImGui::TableSetColumnIndex(1);
}

/// Name, geometries and, for large velocities, the link's DOF velocities.
void link_grid(const tarvensim_hl::model::SceneTreeViewer& view, const std::vector<float>& velocities,
               const std::optional<DofRange>& dofs, std::uint64_t index, IssueKind issue) {
  const apparent::ApparentLink& link = view.link(index).link;
  // `EndTable` may be called only when `BeginTable` returned true, hence the early return. The
  // link index in the id keeps the tables of different links apart.
  if (!ImGui::BeginTable(fmt::format("grid{}", index).c_str(), 2, ImGuiTableFlags_RowBg)) return;
  row("Name");
  ImGui::TextUnformatted(name_or_unnamed(link.name));
  row("Geoms");
  if (ImGui::TreeNode(fmt::format("List[{}]", link.geoms.size()).c_str())) {
    for (const std::uint64_t geom : link.geoms) {
      const auto& name = view.geom(geom).geom.geometry.name;
      ImGui::TextUnformatted(fmt::format("[{}]{}", geom, name_or_unnamed(name)).c_str());
    }
    ImGui::TreePop();
  }
  if (issue == IssueKind::LargeDofVelocity) {
    row("Large DOF Velocity");
    std::vector<float> own;
    // A range reaching past the velocities leaves `own` empty instead of reading out of bounds:
    // first 6 and count 3 need at least 9 velocities.
    if (dofs && dofs->first + dofs->count <= velocities.size())
      own.assign(velocities.begin() + static_cast<std::ptrdiff_t>(dofs->first),
                 velocities.begin() + static_cast<std::ptrdiff_t>(dofs->first + dofs->count));
    ImGui::TextUnformatted(tarven_utils::text::debug(own).c_str());
  }
  ImGui::EndTable();
}

void analyze_window(af::app::ResMut<AnalysisReport> report, af::app::Res<tarvensim::TarvenSim> sim) {
  if (!report.read().report || !sim->model || sim->instances.instances.empty()) return;
  if (!ImGui::GetCurrentContext()) tarven_utils::fault("failed to get the primary GUI context");
  const tarvensim_hl::model::SceneTreeViewer view(*sim->model);
  const auto& velocities =
      sim->instances.instances.front().state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_vel;
  const auto ranges = link_dof_ranges(view);
  bool open = true;
  // Width is forced to 200 on every draw; a height of 0 lets the window fit its content.
  ImGui::SetNextWindowSize(ImVec2(200, 0), ImGuiCond_Always);
  if (ImGui::Begin("Panic Analysis", &open)) {
    // Scales the text to a base size of 13 whatever font is loaded: a font of size 26 gets the
    // factor 0.5.
    ImGui::SetWindowFontScale(13.0f / ImGui::GetFont()->FontSize);
    // The cause goes through "%s" so that a percent sign in it is not read as a format specifier.
    ImGui::TextWrapped("%s", fmt::format("Simulation stopped: {}", report.read().cause).c_str());
    ImGui::TextUnformatted("Potential issues detected:");
    for (const auto& [link, issue] : *report.read().report) {
      if (!ImGui::CollapsingHeader(fmt::format("Link[{}]", link).c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      link_grid(view, velocities, link < ranges.size() ? ranges[link] : std::nullopt, link, issue);
    }
  }
  // `End` must be called even when `Begin` returns false, so it stays outside the block.
  ImGui::End();
  // Cleared only after the loop, which iterates over the report; from then on the check at the top
  // returns early until another panic fills it.
  if (!open) report->report.reset();
}

}  // namespace

void PanicAnalyzerPlugin::build(af::app::App& app) {
  af::ecs::add_observer<event::PanicEvent>(app.world(), &obs_panic);
  app.init_resource<AnalysisReport>();
  app.add_systems(af::gui::GuiPrimaryContextPass, af::app::system("tarvenapp::analyzer::analyze_window", &analyze_window));
}

}  // namespace tarvenapp::analyzer
