#pragma once

// Where the title bar's parts go, as pure functions of the widths involved.

#include <optional>

#include "app_framework/tiles/rect.hpp"
#include "velkora_editor/style/editor_style.hpp"

namespace velkora_editor::title_bar {

/// The part of the bar's content rectangle that shows the title and takes its gestures:
/// its central `title_area_fraction`, ending at right − 2 × window button − close button
/// at most while the window is undecorated and windowed; never of negative width.
app_framework::tiles::Rect title_area(app_framework::tiles::Rect content, bool undecorated, bool windowed,
                                      const style::EditorStyle& style);

/// Widths of the pieces of the title text; no path without a document label.
struct TitleWidths {
  float title = 0;
  float separator = 0;
  std::optional<float> path;
  float ellipsis = 0;
};

/// Left ends of what is painted, clipped to the area. The title and the separator are
/// centred with the path while all fit, else start at the area's left end. A path too
/// long for what is left shows "…" after the separator and its tail right-aligned,
/// clipped to start after the "…"; when not even "…" fits, no path is painted.
struct TitleLayout {
  float title_x = 0;
  std::optional<float> separator_x;
  std::optional<float> ellipsis_x;
  std::optional<float> path_x;
  /// Where the painted path is clipped on the left (the end of "…" when elided).
  float path_clip_x = 0;
};

TitleLayout layout_title(float area_left, float area_right, const TitleWidths& widths);

}  // namespace velkora_editor::title_bar
