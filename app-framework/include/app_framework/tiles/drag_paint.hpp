#pragma once

// What a drag shows, on top of every window: the drop preview, the overlay over the
// dragged tile's place and its title at the pointer.

#include <string_view>

#include <imgui.h>

#include "app_framework/tiles/drop_target.hpp"
#include "app_framework/tiles/tab_button.hpp"

namespace app_framework::tiles {

void paint_drop_preview(const DropTarget& target, ImU32 fill, Stroke stroke);
void paint_dragged_overlay(Rect place, ImU32 color);
void paint_drag_label(std::string_view title, Vec2 pointer, ImU32 background, float title_spacing);

}  // namespace app_framework::tiles
