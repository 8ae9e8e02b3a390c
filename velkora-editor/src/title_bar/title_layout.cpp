/*
 * Computes title bar geometry without drawing: title_area picks the strip for the text, and
 * layout_title places title, separator and path in it, cutting the path from the left when space
 * is short.
 */
#include "velkora_editor/title_bar/title_layout.hpp"

#include <algorithm>

namespace velkora_editor::title_bar {

using app_framework::tiles::Rect;

Rect title_area(Rect content, bool undecorated, bool windowed, const style::EditorStyle& style) {
  // A width of 1000 and a fraction of 0.8 leave 100 free on each side.
  const float side = content.width() * (1 - style.title_area_fraction) * 0.5f;
  Rect area{{content.min.x + side, content.min.y}, {content.max.x - side, content.max.y}};
  if (undecorated && windowed)
    area.max.x = std::min(area.max.x, content.max.x - 2 * style.window_button_width - style.close_button_width);
  // Keeps the width from going negative when the buttons need more than there is.
  area.max.x = std::max(area.max.x, area.min.x);
  return area;
}

TitleLayout layout_title(float area_left, float area_right, const TitleWidths& widths) {
  const float separator = widths.path ? widths.separator : 0;
  const float total = widths.title + separator + widths.path.value_or(0);
  TitleLayout layout;
  layout.title_x = total <= area_right - area_left ? (area_left + area_right) / 2 - total / 2 : area_left;
  if (!widths.path) return layout;
  layout.separator_x = layout.title_x + widths.title;
  const float after_separator = *layout.separator_x + separator;
  const float room = area_right - after_separator;
  if (room <= 0) return layout;
  if (*widths.path <= room) {
    layout.path_x = layout.path_clip_x = after_separator;
  } else if (widths.ellipsis < room) {
    // Area 0 to 200, title 50, separator 10, path 180, ellipsis 12: the path starts at 20 and
    // shows from 72.
    layout.ellipsis_x = after_separator;
    layout.path_x = area_right - *widths.path;
    layout.path_clip_x = after_separator + widths.ellipsis;
  }
  return layout;
}

}  // namespace velkora_editor::title_bar
