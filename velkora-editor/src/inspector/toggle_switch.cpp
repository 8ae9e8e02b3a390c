#include "velkora_editor/inspector/toggle_switch.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace velkora_editor::inspector::toggle_switch {

namespace {

/// The knob's place t (0 off … 1 on), kept per widget in ImGui's storage and moved
/// towards `on` by the frame's time; a switch seen first starts where its value is.
float animated_position(ImGuiID id, bool on) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float target = on ? 1.0f : 0.0f;
  float* t = storage->GetFloatRef(id, -1.0f);
  if (*t < 0) *t = target;
  const float step = ImGui::GetIO().DeltaTime / animation_seconds;
  *t = *t < target ? std::min(target, *t + step) : std::max(target, *t - step);
  return *t;
}

}  // namespace

bool toggle_ui(std::string_view id, bool& on) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImGuiID widget = window->GetID(id.data(), id.data() + id.size());
  const float h = ImGui::GetFrameHeight();
  const ImRect rect(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + 2 * h, window->DC.CursorPos.y + h));
  ImGui::ItemSize(rect.GetSize());
  if (!ImGui::ItemAdd(rect, widget)) return false;
  bool hovered = false, held = false;
  const bool flipped = ImGui::ButtonBehavior(rect, widget, &hovered, &held);
  if (flipped) {
    on = !on;
    ImGui::MarkItemEdited(widget);
  }

  // The look of a selectable widget in its state: selected (on), the selection fill and
  // a strong knob outline; else the frame fill of its state.
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImU32 fill = on ? ImGui::GetColorU32(ImGuiCol_Header)
                        : ImGui::GetColorU32(held      ? ImGuiCol_FrameBgActive
                                             : hovered ? ImGuiCol_FrameBgHovered
                                                       : ImGuiCol_FrameBg);
  const ImU32 stroke = ImGui::GetColorU32(ImGuiCol_Text);
  const float stroke_width = held ? 1.5f : 1.0f;
  const float t = animated_position(widget, on);
  const float r = rect.GetHeight() / 2;
  ImDrawList* draw = window->DrawList;
  draw->AddRectFilled(rect.Min, rect.Max, fill, std::min(std::round(r), 255.0f));
  if (style.FrameBorderSize > 0)
    draw->AddRect(rect.Min, rect.Max, ImGui::GetColorU32(ImGuiCol_Border), std::min(std::round(r), 255.0f), 0,
                  style.FrameBorderSize);
  // x = (1 − t)(left + r) + t(right − r)
  const ImVec2 knob((1 - t) * (rect.Min.x + r) + t * (rect.Max.x - r), (rect.Min.y + rect.Max.y) / 2);
  draw->AddCircleFilled(knob, 0.75f * r, fill);
  draw->AddCircle(knob, 0.75f * r, stroke, 0, stroke_width);
  return flipped;
}

}  // namespace velkora_editor::inspector::toggle_switch
