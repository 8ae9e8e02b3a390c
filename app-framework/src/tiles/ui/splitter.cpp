/*
 * Runs one splitter for one frame: an invisible button over the gap gives the hover or drag state,
 * the callback picks a stroke for that state, and the line is drawn along the gap's middle. The
 * result holds this frame's pointer movement only, so the caller has to apply it to the sizes each
 * frame.
 */
#include "app_framework/tiles/splitter.hpp"

#include <algorithm>

#include <imgui.h>

namespace app_framework::tiles {

SplitterResult splitter_ui(const char* id, Rect gap, LinearDirection direction,
                           const std::function<Stroke(ResizeState)>& stroke) {
  const bool horizontal = direction == LinearDirection::Horizontal;
  const Vec2 middle = gap.center();
  // Half the band's thickness: a thin gap still gets kSplitterGrab on each side of its middle, and
  // a wider gap is covered whole.
  const float grab = std::max(kSplitterGrab, (horizontal ? gap.width() : gap.height()) / 2);
  const Rect band = horizontal ? Rect{{middle.x - grab, gap.min.y}, {middle.x + grab, gap.max.y}}
                               : Rect{{gap.min.x, middle.y - grab}, {gap.max.x, middle.y + grab}};
  const ImVec2 size(std::max(band.width(), 1.0f), std::max(band.height(), 1.0f));
  SplitterResult result;
  ImGui::SetCursorScreenPos(to_imgui(band.min));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::BeginChild(id, size, false, flags)) {
    ImGui::InvisibleButton("grip", size);
    // Active is tested first, so a drag goes on when the pointer outruns the band.
    if (ImGui::IsItemActive()) {
      result.state = ResizeState::Dragging;
      result.delta = horizontal ? ImGui::GetIO().MouseDelta.x : ImGui::GetIO().MouseDelta.y;
    } else if (ImGui::IsItemHovered()) {
      result.state = ResizeState::Hovering;
    }
    if (result.state != ResizeState::Idle)
      ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    const Stroke line = stroke(result.state);
    const ImVec2 from = horizontal ? ImVec2(middle.x, gap.min.y) : ImVec2(gap.min.x, middle.y);
    const ImVec2 to = horizontal ? ImVec2(middle.x, gap.max.y) : ImVec2(gap.max.x, middle.y);
    if (line.width > 0) ImGui::GetWindowDrawList()->AddLine(from, to, line.color, line.width);
  }
  // ImGui requires EndChild even when BeginChild returned false.
  ImGui::EndChild();
  return result;
}

}  // namespace app_framework::tiles
