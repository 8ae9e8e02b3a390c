#include "render_toolkit/ui/actuator/actuator_row.hpp"

#include <imgui.h>

#include <cmath>

#include <fmt/format.h>

namespace render_toolkit::ui::actuator {

bool draw_actuator_row(std::string_view name, const std::optional<velkora_scene_descriptor::physics::Range>& ctrlrange,
                       float& value) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(fmt::format("{}:", name).c_str());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  if (!ctrlrange) return ImGui::DragFloat("##control", &value, 1.0f);
  // ImGui's slider covers finite ranges only; a range open at one end becomes a drag
  // value held within it.
  if (std::isfinite(ctrlrange->lower) && std::isfinite(ctrlrange->upper)) {
    return ImGui::SliderFloat("##control", &value, ctrlrange->lower, ctrlrange->upper, "%.3f",
                              ImGuiSliderFlags_AlwaysClamp);
  }
  return ImGui::DragFloat("##control", &value, 1.0f, ctrlrange->lower, ctrlrange->upper, "%.3f",
                          ImGuiSliderFlags_AlwaysClamp);
}

}  // namespace render_toolkit::ui::actuator
