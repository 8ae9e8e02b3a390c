/*
 * Supplies the button, drop-down menu and tooltip shared by the camera toolbar items.
 */
#include "tarvenapp/ui/camera/toolbar_button.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "velkora_editor/style/glyph_text.hpp"

namespace tarvenapp::ui::camera {

bool toolbar_button(std::string_view label, float width) {
  const std::string text = velkora_editor::style::glyph_text(label);
  // Text 100 wide with padding 4 needs 108, so a requested width of 80 grows to 108.
  const float fitting = ImGui::CalcTextSize(text.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
  return ImGui::Button(text.c_str(), ImVec2(std::max(width, fitting), ImGui::GetFrameHeight()));
}

// Call right after the button, whose rectangle it reads; when it returns true the caller must call
// EndPopup.
bool begin_toolbar_menu(const char* id, bool clicked) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  if (clicked) ImGui::OpenPopup(id);
  ImGui::SetNextWindowPos(ImVec2(min.x, max.y));
  // A height of 0 lets the menu fit its content.
  ImGui::SetNextWindowSize(ImVec2(max.x - min.x, 0));
  return ImGui::BeginPopup(id);
}

void item_hint(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", velkora_editor::style::glyph_text(text).c_str());
}

}  // namespace tarvenapp::ui::camera
