/*
 * Paints the feedback of a tile drag: the drop preview, an overlay in the dragged tile's place and
 * the title label by the pointer. All of it goes to ImGui's foreground draw list, so it lies over
 * the windows no matter when they are drawn.
 */
#include "app_framework/tiles/drag_paint.hpp"

namespace app_framework::tiles {

void paint_drop_preview(const DropTarget& target, ImU32 fill, Stroke stroke) {
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  draw.AddRectFilled(to_imgui(target.preview.min), to_imgui(target.preview.max), fill);
  // Width 0 leaves out the outline only; the mark still takes the stroke's colour.
  if (stroke.width > 0)
    draw.AddRect(to_imgui(target.preview.min), to_imgui(target.preview.max), stroke.color, 0, 0, stroke.width);
  if (target.mark) draw.AddRectFilled(to_imgui(target.mark->min), to_imgui(target.mark->max), stroke.color);
}

void paint_dragged_overlay(Rect place, ImU32 color) {
  ImGui::GetForegroundDrawList()->AddRectFilled(to_imgui(place.min), to_imgui(place.max), color);
}

void paint_drag_label(std::string_view title, Vec2 pointer, ImU32 background, float title_spacing) {
  const ImVec2 text = ImGui::CalcTextSize(title.data(), title.data() + title.size());
  // Below and right of the pointer, clear of the cursor's arrow.
  const ImVec2 min(pointer.x + 12, pointer.y + 12);
  // With spacing 8, a 50 by 14 title gets a 66 by 22 box.
  const ImVec2 max(min.x + text.x + 2 * title_spacing, min.y + text.y + title_spacing);
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  draw.AddRectFilled(min, max, background);
  draw.AddText(ImVec2(min.x + title_spacing, min.y + title_spacing / 2), ImGui::GetColorU32(ImGuiCol_Text), title.data(),
               title.data() + title.size());
}

}  // namespace app_framework::tiles
