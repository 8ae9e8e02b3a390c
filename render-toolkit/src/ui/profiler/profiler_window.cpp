#include <imgui.h>

#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "profiler_windows.hpp"
#include "render_toolkit/ui/line_plot.hpp"
#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"

namespace render_toolkit::ui::profiler {
namespace {

/// A button shown pressed (in the selection colour) while `pressed`; whether clicked.
bool toggle_button(const char* label, bool pressed) {
  if (pressed) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_Header));
  const bool clicked = ImGui::Button(label);
  if (pressed) ImGui::PopStyleColor();
  return clicked;
}

/// The selected metrics' histories, x the sample's age as negative seconds before `now`.
std::vector<PlotLine> group_lines(const GroupConfig& group, const DrawCache& cache,
                                  std::chrono::steady_clock::time_point now) {
  std::vector<PlotLine> lines;
  for (const std::string& name : group.metrics) {
    PlotLine& line = lines.emplace_back(PlotLine{name, {}});
    const auto history = cache.histories.find(name);
    if (history == cache.histories.end()) continue;
    line.points.reserve(history->second.size());
    for (const MetricSample& sample : history->second) {
      line.points.push_back({std::chrono::duration<double>(sample.time - now).count(), sample.value});
    }
  }
  return lines;
}

}  // namespace

void profiler_window(ProfilerConfig& config, DrawCache& cache, std::chrono::steady_clock::time_point now) {
  if (ImGui::Begin("Profiler", &config.open)) {
    // The plots fit their view to the data every frame, so a cleared history's plot
    // starts afresh.
    if (ImGui::Button("Clear")) cache.histories.clear();
    ImGui::SameLine();
    if (ImGui::Button("Config") && !config.groups.empty()) config.config_target = 0;
    for (std::size_t i = 0; i < config.groups.size(); ++i) {
      GroupConfig& group = config.groups[i];
      ImGui::PushID(static_cast<int>(i));
      if (toggle_button(group.name.c_str(), !group.collapsed)) group.collapsed = !group.collapsed;
      if (!group.metrics.empty() && !group.collapsed) {
        const PlotAxisLabels labels{
            [](double seconds) { return fmt::format("{:.2f}s", seconds); },
            [&group](double value) { return value_axis_label(value, group.decimals, group.e_notation); }};
        line_plot(group.name, group_lines(group, cache, now), labels, PLOT_HEIGHT);
      }
      ImGui::PopID();
    }
  }
  ImGui::End();
}

}  // namespace render_toolkit::ui::profiler
