#pragma once

// The rows the gizmo frames are made of.

#include <imgui.h>

#include <array>
#include <string>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/inspector/toggle_switch.hpp"

namespace tarvenapp::ui::gizmos {

/// A label on the line of the widget that follows it.
inline void row_label(const char* label) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::SameLine();
}

/// The label (its tooltip `hint` while hovered, when given) and a switch over `on`.
inline void toggle_row(const char* label, const char* hint, bool& on) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  if (hint != nullptr && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint);
  ImGui::SameLine();
  velkora_editor::inspector::toggle_switch::toggle_ui(std::string("##") + label, on);
}

/// A colour button on the row so far; it opens a picker.
inline void color_button(const char* id, std::array<float, 4>& rgba) {
  ImGui::SameLine();
  ImGui::ColorEdit4(id, rgba.data(), ImGuiColorEditFlags_NoInputs);
}
inline void color_button(const char* id, std::array<float, 3>& rgb) {
  ImGui::SameLine();
  ImGui::ColorEdit3(id, rgb.data(), ImGuiColorEditFlags_NoInputs);
}

/// Faults with "Resource does not exist: {}" naming R: the shell inserts it at start-up.
template <class R>
[[noreturn]] void missing_resource() {
  tarven_utils::fault("Resource does not exist: " + std::string(tarven_utils::type_name<R>()));
}

}  // namespace tarvenapp::ui::gizmos
