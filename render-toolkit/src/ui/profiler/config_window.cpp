/*
 * Draws the window that edits one profiler group, chosen by config.config_target. The first row
 * can switch the target or change the cache's capacity, the second edits the group's axis format
 * and the shared filter, and the rest lists the matching metrics as toggles. The rows run in that
 * order within a frame: the group is looked up after the target may have changed, and the "Select
 * All" click is carried from the second row to the list, where the filtered names are known.
 */
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>
#include <vector>

#include "profiler_windows.hpp"
#include "render_toolkit/ui/profiler/metric_columns.hpp"
#include "velkora_editor/inspector/toggle_switch.hpp"

namespace render_toolkit::ui::profiler {
namespace {

void vertical_separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

/// A selectable as wide as its text; whether clicked.
bool selectable_button(const std::string& label, bool selected) {
  return ImGui::Selectable(label.c_str(), selected, 0, ImGui::CalcTextSize(label.c_str(), nullptr, true));
}

/// The group buttons and the history capacity.
void targets_row(ProfilerConfig& config, DrawCache& cache) {
  // The index ids keep groups with equal names apart, and the outer id keeps those indices from
  // clashing with other widgets of the window.
  ImGui::PushID("groups");
  for (std::size_t i = 0; i < config.groups.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // The target is dereferenced here without a check; config_window has made sure that it is set.
    if (selectable_button(config.groups[i].name, i == *config.config_target)) config.config_target = i;
    ImGui::PopID();
    ImGui::SameLine();
  }
  ImGui::PopID();
  // The widget edits a copy, so the histories are trimmed just when the value has really changed.
  std::size_t capacity = cache.capacity;
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 6);
  if (ImGui::DragScalar("Capacity:", ImGuiDataType_U64, &capacity) && capacity != cache.capacity) {
    cache.capacity = capacity;
    cache.resize();
  }
}

/// The target group's axis settings, the filter and the selection buttons; whether
/// "Select All" was clicked.
bool group_row(ProfilerConfig& config, GroupConfig& group) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("e notation");
  ImGui::SameLine();
  velkora_editor::inspector::toggle_switch::toggle_ui("e_notation", group.e_notation);
  vertical_separator();
  ImGui::TextUnformatted("decimals:");
  ImGui::SameLine();
  constexpr std::uint32_t no_decimals = 0, most_decimals = MAX_AXIS_DECIMALS;
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 3);
  ImGui::DragScalar("##decimals", ImGuiDataType_U32, &group.decimals, 0.05f, &no_decimals, &most_decimals, "%u",
                    ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  ImGui::TextUnformatted("filter:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 10);
  ImGui::InputText("##filter", &config.filter);
  ImGui::SameLine();
  const bool select_all = ImGui::Button("Select All");
  ImGui::SameLine();
  if (ImGui::Button("Clear")) group.metrics.clear();
  return select_all;
}

/// The metric names passing the filter in columns of ten, each toggling its membership.
void metric_names(const ProfilerConfig& config, const DrawCache& cache, GroupConfig& group, bool select_all) {
  const std::vector<std::string_view> names = shown_metric_names(cache, config.filter);
  // Adds to the selection: metrics chosen earlier stay in it even if the filter hides them now.
  if (select_all) group.metrics.insert(names.begin(), names.end());
  ImGui::PushID("metrics");
  for (const std::vector<std::string_view>& column : metric_columns(names)) {
    ImGui::BeginGroup();
    for (const std::string_view name : column) {
      // Selectable needs a null-terminated label, so the view is copied.
      const std::string label(name);
      const auto member = group.metrics.find(name);
      // The lookup is done before the click is handled, so one iterator serves both the highlight
      // and the erase.
      if (selectable_button(label, member != group.metrics.end())) {
        if (member != group.metrics.end()) group.metrics.erase(member);
        else group.metrics.insert(label);
      }
    }
    ImGui::EndGroup();
    ImGui::SameLine();
  }
  ImGui::NewLine();
  ImGui::PopID();
}

}  // namespace

void config_window(ProfilerConfig& config, DrawCache& cache) {
  if (!config.config_target) return;
  // The group list may have become shorter since the target was set, so the index is tested before
  // anything uses it.
  if (*config.config_target >= config.groups.size()) {
    config.config_target.reset();
    return;
  }
  bool open = true;
  if (ImGui::Begin("Profiler Config", &open)) {
    targets_row(config, cache);
    ImGui::Separator();
    // Taken after targets_row, so a click on another group already shows that group's settings in
    // this frame.
    GroupConfig& group = config.groups[*config.config_target];
    const bool select_all = group_row(config, group);
    ImGui::Separator();
    metric_names(config, cache, group, select_all);
  }
  // ImGui requires End after Begin even when Begin returns false for a collapsed window.
  ImGui::End();
  if (!open) config.config_target.reset();
}

}  // namespace render_toolkit::ui::profiler
