/*
 * Draws the window that lists slow constraint islands and lets the user change the threshold,
 * detect again or aim the camera at an island. Edits go straight into the shared settings and
 * report, while a click in the table comes back as a point and is queued as a camera command.
 * Changing the threshold does not by itself refresh the list.
 */
#include "perfvis_window.hpp"

#include <imgui.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "render_toolkit/driver/auto_focus.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp::perfvis {

namespace {

namespace af = app_framework;

constexpr double kMinThresholdMs = 1e-6;
constexpr double kMaxThresholdMs = std::numeric_limits<double>::max();
constexpr float kRowHeight = 18.0f;

struct Column {
  const char* header;
  float width;
};
constexpr Column kColumns[] = {{"Island", 80.0f}, {"Cost (ms)", 100.0f},  {"Articulations", 100.0f},
                               {"DOF Vel", 80.0f}, {"Constraints", 80.0f}, {"Ops", 60.0f}};

void cell(const std::string& text) {
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(text.c_str());
}

/// One row per island; the centre of the box of the island whose "Focus" was clicked.
std::optional<Eigen::Vector3f> island_table(const std::vector<IslandPerf>& islands) {
  // EndTable may only be called after BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("islands", IM_ARRAYSIZE(kColumns),
                         ImGuiTableFlags_ScrollY | ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg))
    return std::nullopt;
  std::optional<Eigen::Vector3f> focus;
  // Zero columns and one row are frozen, so the header stays visible while the rows scroll.
  ImGui::TableSetupScrollFreeze(0, 1);
  for (const Column& column : kColumns) ImGui::TableSetupColumn(column.header, ImGuiTableColumnFlags_WidthFixed, column.width);
  ImGui::TableHeadersRow();
  for (std::size_t row = 0; row < islands.size(); ++row) {
    const IslandPerf& island = islands[row];
    ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
    cell(fmt::format("{}", island.island));
    cell(fmt::format("{:.3f}", island.cost_ms));
    cell(fmt::format("{}", island.articulations));
    cell(fmt::format("{}", island.dof_vel));
    cell(fmt::format("{}", island.constraints));
    ImGui::TableNextColumn();
    // Every row's button has the same label, from which ImGui derives a widget's identity; the row
    // number on the ID stack keeps the buttons apart.
    ImGui::PushID(static_cast<int>(row));
    // A box from (0, 0, 0) to (2, 4, 6) gives (1, 2, 3).
    if (ImGui::Button("Focus")) focus = (island.aabb_min + island.aabb_max) / 2.0f;
    ImGui::PopID();
  }
  ImGui::EndTable();
  return focus;
}

}  // namespace

void show_perfvis_window(af::app::ResMut<PerfVisSettings> settings, af::app::ResMut<IslandPerfReport> report,
                         af::app::Res<tarvensim::TarvenSim> sim, af::ecs::Commands commands) {
  if (!settings.read().enabled) return;
  if (ImGui::GetCurrentContext() == nullptr) tarven_utils::fault("failed to get the primary GUI context");
  bool open = true;
  ImGui::SetNextWindowSize(ImVec2(560, 320), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Performance Analysis", &open)) {
    ImGui::TextUnformatted("Expensive constraint islands detected:");
    ImGui::Separator();
    ImGui::TextUnformatted("Cost Threshold (ms):");
    ImGui::SameLine();
    double threshold = settings.read().threshold_ms;
    ImGui::SetNextItemWidth(120.0f);
    // The widget edits a local copy, so the settings are written only on frames with an edit.
    // AlwaysClamp also bounds typed values, so an edited threshold stays above zero.
    if (ImGui::DragScalar("##threshold", ImGuiDataType_Double, &threshold, 0.01f, &kMinThresholdMs, &kMaxThresholdMs,
                          "%.6f", ImGuiSliderFlags_AlwaysClamp))
      settings->threshold_ms = threshold;
    ImGui::SameLine();
    // The report is replaced before the table is drawn, so the new list shows in the same frame.
    if (ImGui::Button("Re-detect")) report->islands = analysis_bad_perf_islands(*sim, settings.read().threshold_ms);
    ImGui::Separator();
    if (report.read().islands.empty()) {
      ImGui::TextUnformatted("No expensive islands found (all below threshold)");
    } else {
      if (const auto focus = island_table(report.read().islands))
        commands.queue(render_toolkit::driver::auto_focus::CameraAutoFocus{*focus});
    }
  }
  // ImGui requires End after every Begin, even when Begin returned false for a collapsed window,
  // so this stays outside the branch.
  ImGui::End();
  if (!open) settings->enabled = false;
}

}  // namespace tarvenapp::perfvis
