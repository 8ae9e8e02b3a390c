/*
 * Opens an undecorated ImGui window pinned to a given rectangle; the caller fills it and must
 * close it with ImGui::End.
 */
#include "velkora_editor/editor/region_window.hpp"

#include <algorithm>

namespace velkora_editor::editor {

void begin_region(const char* id, app_framework::tiles::Rect rect, ImVec2 padding, std::optional<ImU32> fill) {
  ImGui::SetNextWindowPos(ImVec2(rect.min.x, rect.min.y));
  // An inverted rectangle is clamped per axis: a width of -6 becomes 0.
  ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 0.0f), std::max(rect.height(), 0.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  // Without this, ImGui's minimum window size would enlarge a very small region.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill.value_or(IM_COL32(0, 0, 0, 0)));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                   ImGuiWindowFlags_NoFocusOnAppearing | (fill ? 0 : ImGuiWindowFlags_NoBackground));
  // Begin has already used these styles; popping all four here keeps them from the region's
  // contents.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
}

}  // namespace velkora_editor::editor
