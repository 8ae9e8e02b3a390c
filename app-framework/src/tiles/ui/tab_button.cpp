/*
 * Supplies the default look and behaviour of tabs, along with the colours and strokes for the bar,
 * the splitters and drag feedback, taken from the current ImGui style. The tab itself works in two
 * steps: its invisible buttons are submitted first to learn what the pointer does, then it is
 * painted with colours chosen from the updated state. The width used for both comes from the same
 * function that callers can use to measure a tab beforehand.
 */
#include "app_framework/tiles/tab_button.hpp"

#include <algorithm>

namespace app_framework::tiles {

ImVec2 to_imgui(Vec2 v) { return {v.x, v.y}; }
Vec2 from_imgui(ImVec2 v) { return {v.x, v.y}; }

// Spacing goes on both sides of the title, and once more after the close button if there is one. A
// 60 pixel title with spacing 8 and no close button takes 76.
float default_tab_width(std::string_view title, bool closable, float title_spacing) {
  const float text = ImGui::CalcTextSize(title.data(), title.data() + title.size()).x;
  return text + 2 * title_spacing + (closable ? kCloseButtonSize + title_spacing : 0.0f);
}

TabResponse default_tab_ui(std::string_view title, TabState state, float height, float title_spacing,
                           const std::function<TabColors(const TabState&)>& colors) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = default_tab_width(title, state.closable, title_spacing);
  // The close button's column is an item of its own beside the title's, so the two never overlap.
  const float close_zone = state.closable ? kCloseButtonSize + title_spacing : 0.0f;
  TabResponse response;
  height = std::max(height, 1.0f);  // ImGui refuses empty items
  // The button reports a press when the mouse is released over it, for either of the two mouse
  // buttons; which one it was is sorted out just below.
  const bool pressed = ImGui::InvisibleButton("tab", ImVec2(std::max(width - close_zone, 1.0f), height),
                                              ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
  response.middle_clicked = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Middle);
  response.clicked = pressed && !response.middle_clicked;
  response.hovered = ImGui::IsItemHovered();
  // The item stays active while the button is held, so a drag is still reported after the pointer
  // leaves the tab. ImGui's drag threshold keeps a small jitter from counting.
  response.dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  bool close_hovered = false;
  if (state.closable) {
    // ImGui would put the next item on a new line, so the cursor is moved to the right end of the
    // tab.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + width - close_zone, origin.y));
    response.close_clicked = ImGui::InvisibleButton("close", ImVec2(close_zone, height));
    close_hovered = ImGui::IsItemHovered();
    // The two items count as one tab: hovering the close button keeps the tab highlighted.
    response.hovered = response.hovered || close_hovered;
  }
  response.rect = {from_imgui(origin), {origin.x + width, origin.y + height}};
  state.hovered = response.hovered;
  // The response is complete by now, so a tab that is being dragged or is clipped away skips only
  // the painting.
  if (state.is_being_dragged || !ImGui::IsRectVisible(origin, to_imgui(response.rect.max))) return response;

  const TabColors colours = colors(state);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(origin, to_imgui(response.rect.max), colours.background);
  const ImVec2 text_size = ImGui::CalcTextSize(title.data(), title.data() + title.size());
  const float middle = origin.y + height / 2;
  draw.AddText(ImVec2(origin.x + title_spacing, middle - text_size.y / 2), colours.text, title.data(),
               title.data() + title.size());
  if (state.closable) {
    // An X over the button's square, shrunk by 2.
    const float x0 = response.rect.max.x - title_spacing - kCloseButtonSize + 2, x1 = x0 + kCloseButtonSize - 4;
    const float y0 = middle - kCloseButtonSize / 2 + 2, y1 = y0 + kCloseButtonSize - 4;
    const ImU32 cross = close_hovered ? ImGui::GetColorU32(ImGuiCol_Text) : colours.text;
    draw.AddLine(ImVec2(x0, y0), ImVec2(x1, y1), cross);
    draw.AddLine(ImVec2(x0, y1), ImVec2(x1, y0), cross);
  }
  return response;
}

ImU32 default_tab_bg_color(const TabState& state) {
  // Active wins over hovered, so the pointer does not change the active tab's background.
  return ImGui::GetColorU32(state.active ? ImGuiCol_TabActive : state.hovered ? ImGuiCol_TabHovered : ImGuiCol_Tab);
}

ImU32 default_tab_text_color(const TabState& state) {
  return ImGui::GetColorU32(state.active || state.hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled);
}

ImU32 default_tab_bar_color() { return ImGui::GetColorU32(ImGuiCol_MenuBarBg); }

Stroke default_resize_stroke(ResizeState state) {
  switch (state) {
    case ResizeState::Idle: return {1, ImGui::GetColorU32(ImGuiCol_Separator)};
    case ResizeState::Hovering: return {2, ImGui::GetColorU32(ImGuiCol_SeparatorHovered)};
    case ResizeState::Dragging: return {2, ImGui::GetColorU32(ImGuiCol_SeparatorActive)};
  }
  // Reached only by a value outside the enum; a zero width stroke draws no line.
  return {};
}

ImU32 default_dragged_overlay_color() { return ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg); }
// The second argument scales the style colour's alpha, leaving a quarter of it so the tiles below
// show through.
ImU32 default_drag_preview_color() { return ImGui::GetColorU32(ImGuiCol_DragDropTarget, 0.25f); }
Stroke default_drag_preview_stroke() { return {2, ImGui::GetColorU32(ImGuiCol_DragDropTarget)}; }

}  // namespace app_framework::tiles
